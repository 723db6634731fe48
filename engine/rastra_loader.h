// Binding of the image-file library Rastra.dl, which lies in the module's folder, and the moves of
// pictures between it and IMAGEs: read (converted to 24 bits on request, with a mask made from a
// palette's transparency table) and write.
#pragma once

#include <string>

#include "engine/image.h"
#include "rastra/include/rastra_record.h"

// Pictures wider or taller than this are refused before anything is allocated.
constexpr int kRastraMaxSide = 100000;
// Bit depths beyond this are refused the same way.
constexpr int kRastraMaxDepth = 128;

class RastraLoader {
  public:
    // Loads "<moduleFolder>/Rastra.dl" and looks up its entry points. A missing library or entry point
    // is reported as a diagnostic; the loader is built either way, and an operation whose entry point
    // is missing fails without calling the library.
    RastraLoader(const std::string& moduleFolder, IMAGE* picture, IMAGE* mask);
    ~RastraLoader();
    RastraLoader(const RastraLoader&) = delete;
    RastraLoader& operator=(const RastraLoader&) = delete;

    void SetOption(int option) { option_ = option; }
    const std::string& LibraryPath() const { return libraryPath_; }

    // 0 failed, 1 read, 2 read and the picture has a mask.
    int Load(const std::string& path, bool convert);
    // 1 written, 0 failed.
    int Save(const std::string& path, int quality);

  private:
    void ResetRecord();
    // A fresh record whose descriptors describe the picture and, when there is one, the mask.
    void DescribeImages();

    std::string libraryPath_;
    void* library_ = nullptr;
    RastraTypeFn type_ = nullptr;
    RastraInfoFn info_ = nullptr;
    RastraReadFn read_ = nullptr;
    RastraWriteFn write_ = nullptr;
    IMAGE* picture_;
    IMAGE* mask_;
    int option_ = 0;
    RastraRecord record_{};
    RastraImageDesc pictureDesc_{};
    RastraImageDesc maskDesc_{};
};

// Reads a picture file into `picture` (and `mask` when given). 0 failed, 1 read, 2 read with a mask.
int LoadPictureFile(const std::string& moduleFolder, const std::string& path, IMAGE& picture, IMAGE* mask,
                    int option, bool convert);
// Writes `picture` (with `mask` as its alpha where the format has one). 1 written, 0 failed.
int SavePictureFile(const std::string& moduleFolder, const std::string& path, IMAGE& picture, IMAGE* mask,
                    int option, int quality);

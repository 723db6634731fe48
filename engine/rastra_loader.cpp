/*
 * Opens Rastra.dl from the module folder with dlopen and resolves its four entry points; each
 * operation checks only the pointers it needs. Load asks the library's info call for the file's
 * size and depth, refuses bad values, and creates the picture and mask. It then describes the
 * created images afresh and calls read, copies the palette, and optionally builds a mask from the
 * palette's transparency table before converting to 24 bits. Save describes the images and calls
 * write with fixed flags. The free functions build a loader per call, so the library is opened and
 * closed on every load or save.
 */
#include "engine/rastra_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/ui_services.h"

namespace {

// Only the upper end is capped, to fit the 32-bit descriptor fields: a 3,000,000,000-byte image
// reports 2147483647.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
}

// A descriptor that lets the library reach the image's bitmap through its store.
void Describe(IMAGE& image, RastraImageDesc& desc) {
    // The image's store is handed to the library as a RastraStore pointer, so the library writes
    // into and reads from the IMAGE's own bitmap.
    desc.store = static_cast<RastraStore*>(image.Store());
    desc.totalBytes = Clamp32(image.TotalBytes());
    desc.paletteBytes = image.PaletteBytes();
    desc.imageBytes = Clamp32(image.ImageBytes());
    desc.width = image.Width();
    desc.height = image.Height();
    desc.stride = image.Stride();
    desc.bytesPerPixel = image.BytesPerPixel();
    desc.depth = image.Depth();
    desc.paletteEntries = image.PaletteEntries();
}

}  // namespace

RastraLoader::RastraLoader(const std::string& moduleFolder, IMAGE* picture, IMAGE* mask)
    : picture_(picture), mask_(mask) {
    // Always a path with a slash, so that dlopen takes it as it is and searches nowhere else.
    const std::string folder = moduleFolder.empty() ? "." : moduleFolder;
    // "/opt/m" and "/opt/m/" both give "/opt/m/Rastra.dl"; an empty folder gives "./Rastra.dl".
    libraryPath_ = folder.back() == '/' ? folder + "Rastra.dl" : folder + "/Rastra.dl";
    // RTLD_NOW resolves all of the library's symbols at open time, and RTLD_LOCAL keeps them out
    // of the global symbol scope.
    library_ = dlopen(libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        platform::Diagnostic("Error: %s is not found.", libraryPath_.c_str());
        return;
    }
    type_ = reinterpret_cast<RastraTypeFn>(dlsym(library_, "Rastra_Type"));
    info_ = reinterpret_cast<RastraInfoFn>(dlsym(library_, "Rastra_Info"));
    read_ = reinterpret_cast<RastraReadFn>(dlsym(library_, "Rastra_Read"));
    write_ = reinterpret_cast<RastraWriteFn>(dlsym(library_, "Rastra_Write"));
    // A failed lookup leaves that pointer null. The loader stays usable, and Load and Save each
    // return 0 at their own pointer checks.
    if (!type_ || !info_ || !read_ || !write_) platform::Diagnostic("Error: Rastra.dll malfunction.");
}

// Copying is deleted, so each successful open is closed exactly once.
RastraLoader::~RastraLoader() {
    if (library_) dlclose(library_);
}

void RastraLoader::ResetRecord() {
    record_ = RastraRecord{};
    pictureDesc_ = RastraImageDesc{};
    maskDesc_ = RastraImageDesc{};
    // The option survives every reset, since SetOption is called before Load or Save.
    record_.option = option_;
}

int RastraLoader::Load(const std::string& path, bool convert) {
    // A null picture or a missing info or read entry point fails before the library is called.
    if (!info_ || !read_ || !picture_) return 0;
    ResetRecord();
    record_.picture = &pictureDesc_;
    record_.mask = &maskDesc_;
    // The info call fills the two descriptors through the pointers set just above; any nonzero
    // result is a failure.
    if (info_(path.c_str(), &record_) != 0) return 0;
    // Refused before anything is allocated. A side below 1 is refused too: there is nothing to read.
    const int width = pictureDesc_.width, height = pictureDesc_.height, depth = pictureDesc_.depth;
    // The limits themselves are accepted: 100000 passes and 100001 is refused.
    if (width < 1 || height < 1 || width > kRastraMaxSide || height > kRastraMaxSide) return 0;
    if (depth < 1 || depth > kRastraMaxDepth) return 0;
    // Taken now, because DescribeImages clears maskDesc_ before the read.
    const bool fileHasMask = maskDesc_.depth != 0;

    // Create reports allocation failure by throwing an int, which becomes a plain 0 result.
    try {
        picture_->Create(width, height, depth);
        // The mask is always 8 bits and the picture's size, whatever depth the file gives it.
        if (mask_) mask_->Create(width, height, 8);
    } catch (int) {
        return 0;  // out of memory: the picture cannot be read
    }
    // Drops what the info call wrote, so that read sees descriptors of the created images and the
    // option. Without a mask image, record_.mask stays null.
    DescribeImages();
    if (read_(path.c_str(), &record_) != 0) return 0;
    // Only done when the read marks the palette valid and the picture has room for one; the copy
    // takes the smaller of the two sizes.
    if (record_.paletteValid == 1 && picture_->PaletteBytes() > 0)
        std::memcpy(picture_->Palette(), record_.palette,
                    std::min<size_t>(picture_->PaletteBytes(), sizeof record_.palette));

    // Without convert, no mask is built from the table, so the result reports only a mask stored
    // in the file.
    if (!convert) return fileHasMask ? 2 : 1;
    bool maskFromTable = false;
    // A table mask needs a mask image, a valid palette, an 8-bit indexed picture and a
    // transparency table from the read.
    if (mask_ && record_.paletteValid == 1 && picture_->Depth() == 8 && picture_->PaletteEntries() > 0 &&
        record_.transparencyValid != 0) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* index = picture_->Pixel(y, 0);
            uint8_t* alpha = mask_->Pixel(y, 0);
            // Each pixel's palette index picks its alpha: index 1 with table entry 128 gives mask
            // value 128.
            for (int x = 0; x < width; ++x)
                alpha[x] = record_.transparency[index[x]];
        }
        maskFromTable = true;
    }
    // Converted only after the mask loop, which still needs the 8-bit indices.
    picture_->ConvertTo24();
    return fileHasMask || maskFromTable ? 2 : 1;
}

void RastraLoader::DescribeImages() {
    // With no mask image, maskDesc_ stays zeroed and record_.mask stays null after the reset.
    ResetRecord();
    Describe(*picture_, pictureDesc_);
    record_.picture = &pictureDesc_;
    if (mask_) {
        Describe(*mask_, maskDesc_);
        record_.mask = &maskDesc_;
    }
}

int RastraLoader::Save(const std::string& path, int quality) {
    if (!write_ || !picture_) return 0;
    DescribeImages();
    // Palette and transparency are marked absent and the write flag is set; the library's 0 for
    // success maps to 1.
    record_.paletteValid = 0;
    record_.writeFlag = 1;
    record_.transparencyValid = 0;
    record_.quality = quality;
    return write_(path.c_str(), &record_) == 0 ? 1 : 0;
}

int LoadPictureFile(const std::string& moduleFolder, const std::string& path, IMAGE& picture, IMAGE* mask,
                    int option, bool convert) {
    // The library is opened here and closed when the loader goes out of scope on return.
    RastraLoader loader(moduleFolder, &picture, mask);
    loader.SetOption(option);
    return loader.Load(path, convert);
}

int SavePictureFile(const std::string& moduleFolder, const std::string& path, IMAGE& picture, IMAGE* mask,
                    int option, int quality) {
    RastraLoader loader(moduleFolder, &picture, mask);
    loader.SetOption(option);
    return loader.Save(path, quality);
}

// The filter module's application object: lives as long as the host keeps the module loaded, owns the
// live style, knows the module's data folders, and for one run owns the engine and the image buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "engine/image.h"
#include "engine/rect.h"
#include "engine/renderer.h"
#include "filter/style_parameters.h"

// Status codes: loaded and never opened, opened for a run; otherwise the last reported failure.
constexpr int kStatusLoaded = -999;
constexpr int kStatusOpen = 1;
// Failure codes: out of memory, and an unexpected failure during module start-up.
constexpr int kFailureOutOfMemory = -1;
constexpr int kFailureStartUp = -777;

// Allocation failures of the module's own work become failure -1, which every catcher reports, for as
// long as an object of this class lives on the thread doing that work (the entry point makes one for
// every call). The process-wide new-handler is the module's only while a call is in progress, and the
// handler the host had is back afterwards; meanwhile the host's other threads keep the host's handling
// (its own handler, or std::bad_alloc). A thread the module starts for its work makes one too.
class ModuleAllocationScope {
  public:
    ModuleAllocationScope();
    ~ModuleAllocationScope();
    ModuleAllocationScope(const ModuleAllocationScope&) = delete;
    ModuleAllocationScope& operator=(const ModuleAllocationScope&) = delete;
};

// The longest path the filter holds (path buffers add a terminator).
constexpr std::size_t kMaxPathBytes = kPathBufferSize - 1;

// What a run hands to Open: the host's filter rectangle (right and bottom exclusive) and the host's
// parent window, which owns the editor and every message box.
struct FilterRectangle {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct RunHost {
    FilterRectangle filterRect;
    void* parentWindow = nullptr;
};

// Width and height of a run: false when the rectangle is empty (either side below 1).
bool RunSize(const FilterRectangle& rect, int64_t& width, int64_t& height);

// Shows the failure message: string 900 for code -1, else string 901 with the code and `step`, in a box
// with the product title and an exclamation icon.
void ShowFailureMessage(int code, int step);

// The folder of the file that holds this code: the module when it is built into the plug-in.
std::string FindModuleFolder();

class Application {
  public:
    // Finds its data folders beside the module file.
    Application();
    // Finds its data folders in `moduleFolder` (tests, programs that carry the filter inside).
    explicit Application(std::string moduleFolder);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Prepares a run: 1 on success, 0 otherwise. No globals and an empty rectangle answer 0 quietly;
    // a failure (out of memory, a data path past 255 bytes) is reported and becomes the status.
    int Open(void* callGlobals, const RunHost& host);
    // Ends a run: the engine and every buffer go; the status keeps its value.
    void Close();

    // Shows the failure message with the engine's current stage and makes `code` the status.
    void ReportFailure(int code);

    const std::string& ModuleFolder() const { return moduleFolder_; }

    StyleParameters style = DefaultStyleParameters();
    int status = kStatusLoaded;
    void* globals = nullptr;     // the current call's globals
    void* hostWindow = nullptr;  // the host's parent window during a run

    // The editor dialog is not built yet; when it is, Open creates it here (owned by hostWindow) and
    // Close destroys it.

    // For one run.
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<IMAGE> colour;            // 24-bit, the filter rectangle's size
    std::unique_ptr<IMAGE> mask;              // 8-bit object mask, same size
    std::unique_ptr<IMAGE> textureCache;      // empty until a texture is loaded
    std::unique_ptr<IMAGE> environmentCache;  // empty until an environment image is loaded
    std::string textureCachePath;
    std::string environmentCachePath;
    // The whole-image preview size each cached image was shrunk for; 0 x 0 while it has its own size.
    std::pair<int, int> textureCacheFit;
    std::pair<int, int> environmentCacheFit;
    Rect objectBox;
    bool wholeImage = false;
    // The object is the layer's own transparency (no selection): its fully transparent pixels hold the
    // nearest visible colour in `colour` (FillHiddenColours), and a preview shows the result over a
    // checkerboard the way WriteHostImage will blend it (BlendResultPixel), never over those pixels.
    bool objectIsTransparency = false;
    // The first host row the last read did not deliver (the filter rectangle's bottom when every strip
    // came): rows below it were never read, so the write-back leaves them as they are.
    int32_t readEnd = 0;
    // The layer's own transparency when a selection is the object and the layer has one (no content
    // otherwise): the preview shows the layer's transparent parts as the write-back leaves them.
    IMAGE layerAlpha;

    // Data paths, built at every open from the module folder.
    std::string stateFile;  // "Shader.as": the last style and all settings
    std::string styleFolder;
    std::string textureFolder;
    std::string foregroundFolder;
    std::string helpFile;        // "Shader.chm"; its pages open through platform::OpenHelp
    std::string picturesFolder;  // the default work folder; empty when there is none

  private:
    bool BuildPaths();

    std::string moduleFolder_;
};

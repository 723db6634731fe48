#include "filter/application.h"

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "filter/state_file.h"
#include "filter/strings.h"
#include "platform/paths.h"
#include "platform/system_folders.h"
#include "platform/ui_services.h"

namespace {

// The threads inside the module's work, the number of scopes alive in the process, and the handler
// the host had before the first of them.
thread_local int t_moduleScopes = 0;
std::mutex g_scopeLock;
int g_liveScopes = 0;
std::atomic<std::new_handler> g_hostHandler{nullptr};

// The module's failure -1 on a thread inside its work; the host's own handling anywhere else.
void OutOfMemory() {
    if (t_moduleScopes > 0) throw kFailureOutOfMemory;
    if (const std::new_handler host = g_hostHandler.load()) {
        host();
        return;
    }
    throw std::bad_alloc();
}

// The renderer's workers run their share of a render under the module's allocation rules, as the
// thread that called the module does.
void InModuleScope(void (*work)(void*), void* context) {
    ModuleAllocationScope scope;
    work(context);
}

// An address inside this module for dladdr.
const char kModuleAnchor = 0;

}  // namespace

bool RunSize(const FilterRectangle& rect, int64_t& width, int64_t& height) {
    width = int64_t(rect.right) - rect.left;
    height = int64_t(rect.bottom) - rect.top;
    return width >= 1 && height >= 1;
}

void ShowFailureMessage(int code, int step) {
    char text[256];
    if (code == kFailureOutOfMemory)
        std::snprintf(text, sizeof text, "%s", FilterString(kStringOutOfMemory));
    else
        std::snprintf(text, sizeof text, FilterString(kStringErrorCode), code, step);
    platform::Ui().ShowMessage({text, FilterString(kStringProductTitle), platform::Buttons::Ok,
                                platform::Icon::Exclamation, platform::Answer::Ok});
}

std::string FindModuleFolder() {
    Dl_info info{};
    if (dladdr(&kModuleAnchor, &info) == 0 || info.dli_fname == nullptr) return "";
    // The loader may hold a relative name; resolve it while the working folder is still the same.
    char* resolved = realpath(info.dli_fname, nullptr);
    std::string file = resolved ? resolved : info.dli_fname;
    std::free(resolved);
    return std::string(platform::FolderPart(file));
}

Application::Application() : Application(FindModuleFolder()) {}

ModuleAllocationScope::ModuleAllocationScope() {
    ++t_moduleScopes;
    std::lock_guard<std::mutex> lock(g_scopeLock);
    if (g_liveScopes++ == 0) g_hostHandler = std::set_new_handler(OutOfMemory);
}

ModuleAllocationScope::~ModuleAllocationScope() {
    --t_moduleScopes;
    std::lock_guard<std::mutex> lock(g_scopeLock);
    // The host's handler comes back, unless the host set another one meanwhile.
    if (--g_liveScopes == 0 && std::get_new_handler() == OutOfMemory)
        std::set_new_handler(g_hostHandler.load());
}

Application::Application(std::string moduleFolder) : moduleFolder_(std::move(moduleFolder)) {}

Application::~Application() {
    Close();
}

int Application::Open(void* callGlobals, const RunHost& host) {
    globals = callGlobals;
    if (!globals) return 0;
    int64_t width = 0, height = 0;
    if (!RunSize(host.filterRect, width, height)) return 0;
    try {
        // A module folder that pushes a data path past the path limit is not supported.
        if (!BuildPaths()) throw kFailureStartUp;
        hostWindow = host.parentWindow;
        // The editor dialog will be created here, owned by hostWindow.
        renderer = std::make_unique<Renderer>();
        renderer->workers.SetJobScope(InModuleScope);
        // Rows of the colour buffer must fit the image's 32-bit stride; wider images cannot be had.
        if ((width * 24 + 31) / 32 * 4 > INT_MAX || height > INT_MAX) throw kFailureOutOfMemory;
        colour = std::make_unique<IMAGE>(kVmemPagingFile);
        mask = std::make_unique<IMAGE>(kVmemPagingFile);
        textureCache = std::make_unique<IMAGE>(kVmemPagingFile);
        environmentCache = std::make_unique<IMAGE>(kVmemPagingFile);
        colour->Create(static_cast<int>(width), static_cast<int>(height), 24);
        mask->Create(static_cast<int>(width), static_cast<int>(height), 8);
        textureCachePath.clear();
        environmentCachePath.clear();
        picturesFolder = platform::SpecialFolderPath(platform::SpecialFolder::Pictures, false);
        // A pictures folder past the path limit counts as not found.
        if (picturesFolder.size() > kMaxPathBytes) picturesFolder.clear();
        status = kStatusOpen;
        return 1;
    } catch (int code) {
        ReportFailure(code);
    } catch (const std::bad_alloc&) {
        ReportFailure(kFailureOutOfMemory);
    } catch (...) {
        ReportFailure(kFailureStartUp);
    }
    return 0;
}

void Application::Close() {
    hostWindow = nullptr;
    colour.reset();
    mask.reset();
    layerAlpha.Destroy();
    textureCache.reset();
    environmentCache.reset();
    renderer.reset();
    // The buffers of a large run should not stay with the host after the run.
    malloc_trim(0);
}

void Application::ReportFailure(int code) {
    ShowFailureMessage(code, renderer ? renderer->stageCode : 0);
    status = code;
}

bool Application::BuildPaths() {
    if (moduleFolder_.empty()) return false;
    std::string built[] = {
        StateFilePath(moduleFolder_),
        platform::JoinPath(moduleFolder_, "Style"),
        platform::JoinPath(moduleFolder_, "Texture"),
        platform::JoinPath(moduleFolder_, "Foreground"),
        platform::JoinPath(moduleFolder_, "Shader.chm"),
    };
    for (const std::string& path : built)
        if (path.size() > kMaxPathBytes) return false;
    stateFile = built[0];
    styleFolder = built[1];
    textureFolder = built[2];
    foregroundFolder = built[3];
    helpFile = built[4];
    return true;
}

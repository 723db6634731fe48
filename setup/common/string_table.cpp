#include "setup/common/string_table.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace setup {

bool StringTable::LoadLocal(const std::string& programFolder, const std::string& libraryName) {
    library_.reset();
    local_ = nullptr;
    // A bare name would make dlopen skip the program's folder; try that folder by its path first.
    void* handle = nullptr;
    if (!programFolder.empty())
        handle = dlopen(platform::JoinPath(programFolder, libraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) handle = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    local_ = reinterpret_cast<LocalStringFn>(dlsym(handle, "LocalString"));
    if (!local_) {
        dlclose(handle);
        return false;
    }
    library_.reset(handle, [](void* h) { dlclose(h); });
    return true;
}

std::string StringTable::String(int id) const {
    if (local_) {
        const char* text = local_(id);
        return text ? text : "";
    }
    const auto found = own_.find(id);
    return found == own_.end() ? "" : found->second;
}

std::string FillMarks(const std::string& text, std::initializer_list<std::string> values) {
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool mark = text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 's');
        if (mark && next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace setup

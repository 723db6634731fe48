/*
 * Chooses between the table's own id map and a dynamically loaded library's LocalString function,
 * and also reads the locale and fills %d/%s marks. LoadLocal resets all state, then opens the
 * library and hands its handle to a shared pointer whose deleter closes it, so copies of a table
 * share one handle. String asks the library or the own map, depending on LocalInUse.
 */
#include "setup/common/string_table.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/paths.h"

namespace setup {

namespace {

// A language's name becomes part of file names: letters, digits, "-" and "_" only.
bool IsLanguageName(std::string_view name) {
    // Only names of 1 to 16 bytes pass, so "en" or "pt-BR" is kept, while a name holding "/" or
    // "." is refused and leaves the language empty.
    if (name.empty() || name.size() > 16) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

}  // namespace

bool StringTable::LoadLocal(const std::string& programFolder, const std::string& libraryName) {
    // Resetting first means a failed load leaves local_ null, so String falls back to the own
    // texts.
    library_.reset();
    local_ = nullptr;
    localLanguage_.clear();
    useOwn_ = false;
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
    // Ownership passes to the shared pointer only after both checks, so each failing path above
    // closes or skips the handle itself.
    library_.reset(handle, [](void* h) { dlclose(h); });
    using LanguageFn = const char* (*)();
    if (const auto language = reinterpret_cast<LanguageFn>(dlsym(handle, "LocalLanguage")))
        if (const char* name = language(); name && IsLanguageName(name)) localLanguage_ = name;
    return true;
}

std::string StringTable::String(int id) const {
    if (LocalInUse()) {
        const char* text = local_(id);
        return text ? text : "";
    }
    const auto found = own_.find(id);
    return found == own_.end() ? "" : found->second;
}

std::string UserLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string language;
        // "de_DE.UTF-8" gives "de". A set value that starts with "_" gives an empty language
        // without trying the next variable.
        for (const char* c = value; *c && *c != '_' && *c != '.' && *c != '@'; ++c)
            language += char(std::tolower(static_cast<unsigned char>(*c)));
        return language;
    }
    return "";
}

bool ChooseTexts(StringTable& strings, const std::string& programFolder, const std::string& libraryName) {
    const bool found = strings.LoadLocal(programFolder, libraryName);
    if (found && UserLanguage() == kOwnTextLanguage) strings.UseOwnTexts();
    return found;
}

std::string FillMarks(const std::string& text, std::initializer_list<std::string> values) {
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For "%s%%d" with a and b, "%s" takes a, the next "%" is followed by "%" and is copied as
        // it is, and the following "%d" takes b, giving "a%b". A mark with no value left is copied
        // unchanged, and surplus values are dropped.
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

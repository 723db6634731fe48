// The string table of a setup program: its own texts by id, or, when the program's "Local" resource
// library is found and the user's locale does not ask for the language of the program's own texts,
// that library's texts instead (a translation ships as such a library).
//
// A Local library is a shared object exporting
//     extern "C" const char* LocalString(int id);
// which answers a text in UTF-8, or null for an id it does not have, and optionally
//     extern "C" const char* LocalLanguage(void);
// which names the language of its texts ("en"), so that the program picks page texts of that language.
// It is looked for beside the running program first, then on the system's library search path.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace setup {

// The language of the programs' own texts.
constexpr const char* kOwnTextLanguage = "ja";

class StringTable {
  public:
    StringTable() = default;
    explicit StringTable(std::map<int, const char*> own) : own_(std::move(own)) {}

    // Loads `libraryName` (say "InstallerLocal.so"); true when it loaded and exports LocalString. A
    // library loaded before is let go first. Its texts are in use from then on.
    bool LoadLocal(const std::string& programFolder, const std::string& libraryName);
    bool LocalLoaded() const { return local_ != nullptr; }
    // The language the loaded library names; empty when none is loaded or it names none.
    const std::string& LocalLanguage() const { return localLanguage_; }

    // Shows the program's own texts although a Local library is loaded (it stays loaded and known).
    void UseOwnTexts() { useOwn_ = true; }
    bool LocalInUse() const { return local_ && !useOwn_; }
    // The language of the page texts that go with the texts in use: the Local library's when its texts
    // are shown, else empty (the product's own page texts).
    std::string TextLanguage() const { return LocalInUse() ? localLanguage_ : ""; }

    // The text of `id`; empty when the table in use has none.
    std::string String(int id) const;

  private:
    using LocalStringFn = const char* (*)(int);

    std::map<int, const char*> own_;
    std::shared_ptr<void> library_;  // copies share the loaded library
    LocalStringFn local_ = nullptr;
    std::string localLanguage_;
    bool useOwn_ = false;
};

// The language the user's locale asks for: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty, up to its first "_", "." or "@", in lower case ("ja_JP.UTF-8" gives "ja", "C" gives "c");
// empty when none is set.
std::string UserLanguage();

// Loads a program's Local library and chooses whose texts are shown: the library's, unless the user's
// locale asks for the language of the program's own texts. True when the library was found (whether or
// not its texts are shown).
bool ChooseTexts(StringTable& strings, const std::string& programFolder, const std::string& libraryName);

// `text` with its "%d" and "%s" marks replaced in order by `values`; any other text stays as it is, so a
// text from a Local library is never read as a format.
std::string FillMarks(const std::string& text, std::initializer_list<std::string> values);

}  // namespace setup

/*
 * Reads the setup script, Select choices, action lists and removal fonts through ScriptReader.
 * ScriptReader wraps the cached profile document and a language: it prefers a language's key, cuts
 * text to a buffer size and bounds list counts. The Read methods first reset their object, so
 * every key the file lacks keeps its struct default. ReadActionList joins a base section and its
 * variant sections under one item bound. SetupCaption and CheckSourceEntry are small helpers for
 * the caption and the test-mode source check.
 */
#include "setup/common/setup_script.h"

#include <algorithm>
#include <utility>

#include "platform/profile_file.h"
#include "platform/ui_services.h"
#include "setup/common/setup_folders.h"
#include "setup/common/setup_strings.h"
#include "setup/common/text_limits.h"

namespace setup {

namespace {

// Buffer sizes in bytes passed to CutText. The tests show a text keeps at most one byte less than
// its buffer, cut on a character boundary, so a 32-byte face keeps 31 bytes.
constexpr std::size_t kFontFaceBuffer = 32;
constexpr std::size_t kDefineBuffer = 256;
constexpr std::size_t kSearchPluginBuffer = 13000;
constexpr std::size_t kSearchRenameBuffer = 2600;
// Action-list items are read whole: a cut path or value would be acted on as if it were the one meant.
constexpr std::size_t kWholeEntry = std::size_t(-1);

// Reads of one profile file, cut to their buffers.
class ScriptReader {
  public:
    // Every key of this reader is looked up in the document that CachedProfile returns for `path`.
    explicit ScriptReader(const std::string& path, const std::string& language = "")
        : file_(platform::CachedProfile(path)), language_(language) {}

    // A text key of the language's, "Key[en]", is read in place of "Key" where the file has one.
    std::string Text(std::string_view section, std::string_view key, std::string_view fallback = "",
                     std::size_t size = kPathBuffer) const {
        const std::string s(section);
        std::string k(key);
        // Only the key's presence is tested, so an empty "TextHelp[en]=" still wins over the plain
        // key. The test also shows "ITEM1[EN]" is found for "Item1[en]".
        if (!language_.empty() && file_.HasKey(s, k + "[" + language_ + "]")) k += "[" + language_ + "]";
        // The fallback is used only when the key is missing, and is cut like any value.
        return CutText(file_.GetString(s, k, std::string(fallback)), size);
    }
    int Int(std::string_view section, std::string_view key, int fallback) const {
        return file_.GetInt(std::string(section), std::string(key), fallback);
    }
    int Count(std::string_view section) const {
        // The count is clamped to 0 .. kMaxListItems, so a negative NumberOfItem such as -4 gives
        // no items.
        return std::clamp(Int(section, "NumberOfItem", 0), 0, kMaxListItems);
    }
    void Font(std::string_view prefix, FontSpec& font) const {
        const std::string p(prefix);
        // The face is read from the key named by the prefix itself ("TitleFont=Sans"). The other
        // keys append a suffix to it.
        font.face = Text("Font", p, kDefaultFontFace, kFontFaceBuffer);
        // Each fallback is the field's current value, so the caller's defaults for that font
        // survive missing keys.
        font.height = Int("Font", p + "Size", font.height);
        font.charSet = Int("Font", p + "CharSet", font.charSet);
        font.weight = Int("Font", p + "Wight", font.weight);
    }

  private:
    const platform::ProfileDocument file_;
    const std::string language_;
};

// For example, ("Item", 3) gives "Item3".
std::string Numbered(std::string_view key, int n) {
    std::string name(key);
    name += std::to_string(n);
    return name;
}

}  // namespace

void SetupScript::Read(const std::string& scriptPath, const std::string& language) {
    *this = SetupScript();
    const ScriptReader s(scriptPath, language);
    portal = s.Text("Profile", "Portal");
    title = s.Text("Profile", "Title");
    suffix = s.Text("Profile", "Suffix");
    exceptUpdate = s.Int("Profile", "ExceptUpdate", 2);
    folderPemberlow = s.Text("Profile", "FolderPemberlow");
    windowTitle = s.Text("Profile", "WindowTitle");
    main = s.Text("Folder", "Main", kDefaultMainFolder);
    s.Font("TitleFont", titleFont);
    s.Font("NormalFont", normalFont);
    s.Font("BoldFont", boldFont);

    welcomeFont = s.Int("Welcome", "Font", 0);
    titleHide = s.Int("Title", "Hide", 0);
    licenseHide = s.Int("License", "Hide", 0);
    licenseFont = s.Int("License", "Font", 1);
    licenseDoc = s.Text("License", "Doc");
    selectHide = s.Int("Select", "Hide", 0);
    selectFont = s.Int("Select", "Font", 0);
    const int items = s.Count("Select");
    // Labels are Item1 .. ItemN for the clamped count N, each read with the language's key where
    // one exists.
    for (int n = 1; n <= items; ++n)
        selectItems.push_back(s.Text("Select", Numbered("Item", n)));
    destinationHide = s.Int("Destination", "Hide", 0);
    destinationFont = s.Int("Destination", "Font", 0);
    readyHideItem = s.Int("Ready", "HideItem", 0);
    readyModeItem = s.Int("Ready", "ModeItem", 0);
    readyFont = s.Int("Ready", "Font", 0);
    readyItemMenu = s.Int("Ready", "ItemMenu", 0);
    readyItemDesktop = s.Int("Ready", "ItemDesktop", 0);
    finishFont = s.Int("Finish", "Font", 0);
    finishTextHelp = s.Text("Finish", "TextHelp");
    finishItemHelp = s.Int("Finish", "ItemHelp", 1);
    finishDoc = s.Text("Finish", "Doc");
}

void SelectChoice::Read(const std::string& scriptPath, int n, const std::string& language) {
    *this = SelectChoice();
    const ScriptReader s(scriptPath, language);
    item = s.Text("Select", Numbered("Item", n));
    // The 256-byte buffer keeps up to 255 variant letters; the test's Define of 255 letters stays
    // whole.
    define = s.Text("Select", Numbered("Define", n), "", kDefineBuffer);
    suffix = s.Text("Select", Numbered("Suffix", n));
    oldRegist = s.Text("Select", Numbered("OldRegist", n));
    searchMulti = s.Int("Select", Numbered("SearchMulti", n), 0);
    searchPlugin = s.Text("Select", Numbered("SearchPlugin", n), "", kSearchPluginBuffer);
    searchPluginRename = s.Text("Select", Numbered("SearchPluginRename", n), "", kSearchRenameBuffer);
    exeInstaller = s.Text("Select", Numbered("ExeInstaller", n));
    searchRegistName = s.Text("Select", Numbered("SearchRegistName", n));
    searchRegistSub = s.Text("Select", Numbered("SearchRegistSub", n));
    searchFileName = s.Text("Select", Numbered("SearchFileName", n));
    searchFileSub = s.Text("Select", Numbered("SearchFileSub", n));
    // A missing key gives 3, so a choice without SearchFileLevel searches for a host.
    searchFileLevel = s.Int("Select", Numbered("SearchFileLevel", n), 3);
}

std::vector<std::string> ReadActionList(const std::string& scriptPath, std::string_view list,
                                        std::string_view variants, const std::string& language) {
    const ScriptReader s(scriptPath, language);
    std::vector<std::string> items;
    auto readSection = [&](const std::string& section) {
        const int count = s.Count(section);
        // The bound is checked before each item and counts the items of every section read so far,
        // so base and variant sections share the kMaxListItems limit.
        for (int n = 1; n <= count && items.size() < std::size_t(kMaxListItems); ++n)
            items.push_back(s.Text(section, Numbered("Item", n), "", kWholeEntry));
    };
    readSection(std::string(list));
    // The flags are indexed by the letter's byte value. "BA" reads File, then File_B, then File_A,
    // and a repeated letter adds nothing.
    bool taken[256] = {};
    for (char c : variants) {
        // std::exchange returns the old flag, so true means the letter was already taken.
        if (std::exchange(taken[static_cast<unsigned char>(c)], true)) continue;
        std::string section(list);
        section += '_';
        section += c;
        readSection(section);
    }
    return items;
}

std::string ReadRegistryPath(const std::string& scriptPath, std::string_view list) {
    // The Path key is read without a language.
    return ScriptReader(scriptPath).Text(list, "Path");
}

void RemovalFonts::Read(const std::string& textPath) {
    *this = RemovalFonts();
    const ScriptReader s(textPath);
    s.Font("NormalFont", normal);
    s.Font("TitleFont", title);
}

std::string SetupCaption(const SetupScript& script, std::string_view titleName, std::string_view portalName,
                         bool testMode, std::string_view installWord) {
    std::string caption = script.windowTitle;
    // With an empty WindowTitle the caption is built, e.g. "インストール - Shader / Portal".
    if (caption.empty()) {
        caption = installWord;
        caption.append(" - ").append(titleName).append(" / ").append(portalName);
    }
    // The test mark is appended to a WindowTitle as well as to the built caption.
    if (testMode) caption += kSetupTestMark;
    return caption;
}

bool CheckSourceEntry(std::string_view entry) {
    // Only whole-entry equality is flagged: "Rastra.dl,16" passes, "Rastra.dl" does not.
    if (entry != kRemovalProgram && entry != kImageLibrary) return true;
    platform::Diagnostic("*** Don't Include %s in source ***", std::string(entry).c_str());
    return false;
}

}  // namespace setup

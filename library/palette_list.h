// PaletteList: an ordered list of file paths shown in a drop-down list box (the style palette), kept in
// profile files as a count key and numbered "Path%d" keys. The list box itself belongs to the editor;
// this class keeps what it shows (the text of every item) and tells the editor about changes through
// PaletteHost.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ProfileDocument;
}

// Room for items in every palette; a palette's capacity is at most this.
constexpr int kPaletteCapacity = 64;
// Paths are kept to the size of the style record's path buffers.
constexpr int kPalettePathMax = 255;

// Item states.
enum PaletteItemState { kItemNone = 0, kItemExists = 1, kItemMissing = 2 };

// The change notification to the editor: message 2024, phase as the first parameter, control id as
// the second.
constexpr int kMessageChange = 2024;
constexpr int kPhaseBeforeChange = 1;
constexpr int kPhaseAfterChange = 3;

// Texts of the fixed "None" entry and of an item whose file is missing.
constexpr int kStringPaletteNone = 551;
constexpr int kStringPaletteInvalid = 552;

// The right-click menu and its commands.
constexpr int kPaletteMenu = 1034;
constexpr int kCommandTop = 32771;
constexpr int kCommandClear = 32772;
constexpr int kCommandBottom = 32773;
constexpr int kCommandUp = 32774;
constexpr int kCommandDown = 32775;

// The editor side of the notices.
class PaletteHost {
  public:
    virtual ~PaletteHost() = default;
    // Handled before the call returns (the about-to-change notice: the editor records an undo step).
    virtual void SendNotice(int phase, int controlId) = 0;
    // Queued and handled later (the changed notice).
    virtual void PostNotice(int phase, int controlId) = 0;
};

class PaletteList {
  public:
    PaletteList();
    virtual ~PaletteList();
    PaletteList(const PaletteList&) = delete;
    PaletteList& operator=(const PaletteList&) = delete;

    // Where notices go and the control id they carry; without a host nothing is sent.
    void SetHost(PaletteHost* host, int controlId);

    // maxCount is clamped to 2..64, minCount to 0..maxCount-1. A text id of 0 gives an empty text.
    virtual void Init(const std::string& settingsFile, const std::string& folder,
                      const std::string& extension, const std::string& section, int minCount, int maxCount,
                      int noneTextId, int invalidTextId);
    // A menu id of 0 disables the menu.
    virtual void SetCommands(int menuId, int clearId, int topId, int upId, int downId, int bottomId);
    // Appends a file of the palette's extension and selects it (with notification). An item already
    // listed is selected instead and false returned; a full list gives up its last item.
    virtual bool Add(const std::string& path);
    virtual void DeleteCurrent();
    // Drops every item whose file is missing; the selection follows its item (none when it was dropped).
    virtual void RemoveMissing();
    virtual void MoveCurrentTo(int index);
    // -1 selects nothing. With notify the changed notice is posted.
    virtual void Select(int index, bool notify);
    // Reads the list stored in `file`, or lists the palette's folder when none is stored.
    virtual void Load(const std::string& file, bool takeSelection);
    // Writes the list into `file` with one file access. False when the file could not be read or written.
    virtual bool Save(const std::string& file);
    // Empty outside minCount..count-1.
    virtual std::string GetPath(int i) const;
    // The part of the path after its last separator; empty outside minCount..count-1.
    virtual std::string GetFileName(int i) const;
    // Index of the item (not a fixed entry) with this path, letters compared without regard to case;
    // -1 when none has it.
    int IndexOf(const std::string& path) const { return path.empty() ? -1 : FindPath(path, minCount_); }
    // The none text for an empty entry; else the file name without its last extension, with " " and the
    // invalid text for a missing file.
    virtual std::string GetItemText(int i) const;
    // Replaces the whole list and selects `index` without notification; an equal list is only selected.
    virtual void SetList(const std::vector<std::string>& paths, int index);

    // The right-click menu: whether a command is enabled now, and running it (disabled ones are ignored).
    bool CommandEnabled(int commandId) const;
    virtual void RunCommand(int commandId);
    // Empties the list down to the fixed entries.
    virtual void Clear();
    // The user chose `index` in the list box.
    virtual void UserSelect(int index);

    bool Enabled() const { return enabled_; }
    int Count() const { return count_; }
    int MinCount() const { return minCount_; }
    int MaxCount() const { return maxCount_; }
    int Current() const { return current_; }
    int State(int i) const { return i >= 0 && i < count_ ? state_[i] : kItemNone; }
    // The text the list box shows for item i.
    std::string ListText(int i) const { return i >= 0 && i < count_ ? text_[i] : std::string(); }
    const std::string& SettingsFile() const { return settingsFile_; }
    const std::string& Folder() const { return folder_; }
    const std::string& Section() const { return section_; }
    const std::string& NoneText() const { return noneText_; }
    const std::string& InvalidText() const { return invalidText_; }
    int MenuId() const { return menuId_; }
    int ControlId() const { return controlId_; }

  protected:
    // The count key, the numbered paths (keys beyond the count deleted up to maxCount) and, with
    // writeIndex, "IndexItem" = current, read and written with one access to the file each.
    bool SaveList(const std::string& file, const char* countKey, bool writeIndex) const;
    void SendAboutToChange();
    void PostChanged();
    // Empties the list: no items, nothing selected.
    void EmptyList();
    // Numbered item i+1 of a stored list: a bare or relative path names a file of the palette's folder
    // (as the pictures named in style files do), so that lists can be shipped without knowing where
    // the folders are installed.
    std::string StoredPath(const platform::ProfileDocument& document, int i) const;
    // Index of the item with this path (letters compared without regard to case) from `from` on, or -1.
    int FindPath(const std::string& path, int from) const;
    // Removes item i; later items move up. The selection follows its item (none when it was item i).
    virtual void EraseItem(int i);
    // Items from `from` to the end have new indexes.
    virtual void ItemsShifted(int from) { (void)from; }
    // Moves item `from` to `to` (clamped to minCount..count-1); the items between shift by one and
    // the target is selected without notification.
    void MoveItem(int from, int to);
    // Items lo..hi have been rearranged.
    virtual void ItemsMoved(int lo, int hi) { (void)lo, (void)hi; }
    // Sets the state of item i from its path. Mode 1: the item is new or its file may have changed.
    virtual void UpdateItem(int i, int mode);
    // The text the list box shows for item i.
    virtual std::string MakeListText(int i) const { return GetItemText(i); }
    void RefreshTexts();
    // The files of the palette's folder that it lists, by name (letters in any case).
    virtual bool Lists(const std::string& name) const;
    std::vector<std::string> FolderFiles() const;

    std::string settingsFile_, folder_, extension_, section_;
    std::string noneText_, invalidText_;
    int minCount_ = 0, maxCount_ = 2;
    int count_ = 0;
    int current_ = -1;
    bool enabled_ = false;
    int menuId_ = 0, clearId_ = 0, topId_ = 0, upId_ = 0, downId_ = 0, bottomId_ = 0;
    std::array<int, kPaletteCapacity> state_{};
    std::array<std::string, kPaletteCapacity> path_;
    std::array<std::string, kPaletteCapacity> text_;
    PaletteHost* host_ = nullptr;
    int controlId_ = 0;
};

// Shared helpers of the palettes.
namespace palette {
// kItemNone for an empty path, kItemExists when a file is there, else kItemMissing.
int StateOf(const std::string& path);
bool IsFile(const std::string& path);
// A stored path cut to the size of a path buffer and at a line break.
std::string CutPath(std::string path);
// The part of a file name after its last dot; empty when it has none.
std::string_view ExtensionOf(std::string_view name);
// "Path%d".
std::string PathKey(int number);
// A path the palette can keep whole: not empty, at most 255 bytes, on one line.
bool Storable(const std::string& path);
}  // namespace palette

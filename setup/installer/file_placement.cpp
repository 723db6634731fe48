// Where each File entry goes, whether it is copied, and the copy itself.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/paths.h"
#include "setup/common/decimal_text.h"
#include "setup/common/file_in_use.h"
#include "setup/common/install_logs.h"
#include "setup/common/setup_script.h"
#include "setup/installer/installer_session.h"

namespace setup {

namespace {

// The size and modification second of a regular file; a missing path, a folder or any other entry
// that is not a regular file keeps all three at their zero defaults, so ClassifyFile treats it
// like an absent file.
struct FileStatus {
    long long size = 0;
    long long time = 0;
    bool exists = false;
};

// stat follows links, so a link to a regular file reports the size and time of its target.
FileStatus Status(const std::string& path) {
    FileStatus s;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.size = st.st_size;
        s.time = st.st_mtim.tv_sec;
        s.exists = true;
    }
    return s;
}

// Copies source over destination through a temporary file, keeping the source's modification time so
// that a later installation of the same file sees it as current.
bool CopyKeepingTime(const std::string& source, const std::string& destination) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The temporary file sits beside the destination, so the destination is replaced only by a
    // finished copy, through a rename within the same folder.
    const std::string temporary = destination + ".part";
    // A copy broken off leaves nothing behind: no log names the temporary file.
    if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error)) {
        fs::remove(temporary, error);
        return false;
    }
    struct stat st;
    // Access and modification times go onto the temporary before the rename; if stat on the source
    // fails, the copy keeps the time it was written.
    if (stat(source.c_str(), &st) == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        utimensat(AT_FDCWD, temporary.c_str(), times, 0);
    }
    // error is reused here: copy_file succeeded and cleared it, so after this call it reports only
    // the rename.
    fs::rename(temporary, destination, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace

// Splits an entry written as name,flags and fills in the validity, the names, the source and
// destination paths, the decision and the size difference.
FileClass InstallerSession::ClassifyFile(std::string_view entry) const {
    FileClass c;
    const std::size_t comma = entry.find(',');
    c.name = std::string(entry.substr(0, comma));
    // With no comma there are no flags; otherwise LeadingInteger reads the number at the start of
    // the text after the comma.
    c.flags = comma == std::string_view::npos ? 0 : LeadingInteger(entry.substr(comma + 1));
    // An invalid name (the tests use ../escape, a/../../b, /etc/passwd, an empty name and a//b)
    // returns at once, with no paths filled in.
    c.valid = EntryStaysInside(c.name);
    if (!c.valid) return c;
    const std::size_t slash = c.name.find(platform::kPathSeparator);
    // Outside test mode the per-user name drops everything up to the first separator: sub/file
    // becomes file and a/b/c becomes b/c; a name with no separator is kept whole.
    c.localName = folders.testMode || slash == std::string::npos ? c.name : c.name.substr(slash + 1);
    c.source = platform::JoinPath(
        folders.testMode && (c.flags & kFlagSupport) ? folders.module : folders.source, c.name);
    std::string base = installFolder;
    // The system-folder flag wins when both folder flags are set.
    if (c.flags & kFlagSystemFolder)
        base = shell.system;
    else if (c.flags & kFlagWindowsFolder)
        base = shell.windows;
    c.destination = platform::JoinPath(base, c.name);
    const FileStatus src = Status(c.source);
    const FileStatus dst = Status(c.destination);
    // The order decides. Never-copy comes first, then an empty or absent destination (New, even
    // with the keep flag), then keep, then overwrite, and last a source at least as new as the
    // destination. A destination newer than the source matches no branch and keeps the FileClass
    // defaults. Example: source 5 bytes, destination 2 bytes, same time, no flags gives Update
    // with difference 3.
    if (c.flags & kFlagNeverCopy) {
        c.decision = FileDecision::Skip;
    } else if (dst.size == 0) {
        c.decision = FileDecision::New;
        c.difference = src.size;
    } else if (c.flags & kFlagKeep) {
        c.decision = FileDecision::Skip;
    } else if (c.flags & kFlagOverwrite) {
        c.decision = FileDecision::Overwrite;
        // The difference is negative when the new file is smaller; SpaceNeeded adds it as it is.
        c.difference = src.size - dst.size;
    } else if (src.time >= dst.time) {
        c.decision = FileDecision::Update;
        c.difference = src.size - dst.size;
    }
    return c;
}

// Classifies and logs one File entry, copies it unless it is skipped or in test mode, refreshes
// the per-user copies and records the entry for removal.
void InstallerSession::CopyEntry(std::string_view entry) {
    // In test mode a script naming a support file shows its author the mistake.
    if (folders.testMode) CheckSourceEntry(entry);
    const FileClass c = ClassifyFile(entry);
    if (!c.valid) {
        Log(false, false, "Bad File Entry: %s", std::string(entry).c_str());
        return;
    }
    static const char* const kSteps[] = {"Copy File: %s (Skip)", "Copy File: %s (New)",
                                         "Copy File: %s (Update)", "Copy File: %s (Overwrite)"};
    switch (c.decision) {
        case FileDecision::Skip:
            Log(true, true, kSteps[0], c.name.c_str());
            break;
        case FileDecision::New:
            Log(true, true, kSteps[1], c.name.c_str());
            break;
        case FileDecision::Update:
            Log(true, true, kSteps[2], c.name.c_str());
            break;
        case FileDecision::Overwrite:
            Log(true, true, kSteps[3], c.name.c_str());
            break;
    }
    // A missing source is logged for every decision, Skip included; in test mode nothing is
    // written, but the log lines still are.
    const FileStatus src = Status(c.source);
    if (!src.exists) {
        Log(false, false, "SrcFileNotExist: %s", c.source.c_str());
    } else if (c.decision != FileDecision::Skip && !folders.testMode &&
               !CopyKeepingTime(c.source, c.destination)) {
        Log(false, false, "%s <- %s", c.destination.c_str(), c.source.c_str());
    }
    // Per-user copies are handled for every entry with the local-copies flag whose source exists,
    // even when the entry itself is skipped.
    if ((c.flags & kFlagLocalCopies) && src.exists) {
        const std::string hostLocal =
            platform::JoinPath(platform::JoinPath(shell.localAppData, script.folderPemberlow), c.localName);
        const std::string ownLocal = platform::JoinPath(
            platform::JoinPath(
                platform::JoinPath(platform::JoinPath(shell.localAppData, portal.localFolderCompany),
                                   portal.localFolderProduct),
                portal.localFolderVersion),
            c.localName);
        // The per-user copies stay inside the user's Local Application Data folder: the host's folder
        // is a relative path, the own folder three plain names (as the removal program reads them).
        const bool hostPlain = script.folderPemberlow.empty() || EntryStaysInside(script.folderPemberlow);
        const bool ownPlain = PlainName(portal.localFolderCompany) && PlainName(portal.localFolderProduct) &&
                              PlainName(portal.localFolderVersion);
        // Each per-user target, with the log line used when it is refreshed and whether its folder
        // passed the check above.
        const struct {
            const std::string* path;
            const char* line;
            bool plain;
        } copies[] = {{&hostLocal, "Copy into HostLocal: %s (Update)", hostPlain},
                      {&ownLocal, "Copy into OwnLocal: %s (Update)", ownPlain}};
        for (const auto& [path, line, plain] : copies) {
            if (!plain) {
                Log(false, false, "Bad Local Folder: %s", path->c_str());
                continue;
            }
            const FileStatus local = Status(*path);
            // Per-user copies are only refreshed: a copy that is absent, or at least as new as the
            // source, is left alone.
            if (!local.exists || src.time <= local.time) continue;
            Log(false, true, line, c.localName.c_str());
            if (!folders.testMode && !CopyKeepingTime(c.source, *path))
                Log(false, false, "%s <- %s", path->c_str(), c.source.c_str());
        }
    }
    // The support files belong to every title of the portal: a title listing one must not take it
    // away when it is removed.
    if (!(c.flags & (kFlagNoRecord | kFlagSupport)) && !IsSupportFile(c.name)) Record("File", c.name, false);
}

// Compares name, exactly and with case, against the text before the first comma of each support
// entry.
bool InstallerSession::IsSupportFile(const std::string& name) const {
    for (const std::string& entry : SupportFiles())
        if (entry.substr(0, entry.find(',')) == name) return true;
    return false;
}

// Returns the first destination that would be replaced (Update or Overwrite) and is held open, or
// an empty string; New and Skip entries are not looked at.
std::string InstallerSession::FileInUse() const {
    for (const std::string& entry : List("File")) {
        const FileClass c = ClassifyFile(entry);
        if (!c.valid || (c.decision != FileDecision::Update && c.decision != FileDecision::Overwrite))
            continue;
        if (FileHeldOpen(c.destination)) return c.destination;
    }
    return "";
}

// Net bytes the installation adds: the sum of the difference of each support entry and File entry,
// where a shrinking file counts negative and a skipped one, per the tests, adds 0.
long long InstallerSession::SpaceNeeded() const {
    long long needed = 0;
    for (const std::string& entry : SupportFiles())
        needed += ClassifyFile(entry).difference;
    for (const std::string& entry : List("File"))
        needed += ClassifyFile(entry).difference;
    return needed;
}

}  // namespace setup

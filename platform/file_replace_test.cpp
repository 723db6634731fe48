/*
 * Exercises ReplaceFileContents and ReplaceFileWith over a table of prepared folders and a few
 * single scenes. Each table case builds its own TempFolder, records the written name's lstat mode
 * and the folder's entry count, runs one replace, and then checks several things: the return
 * value, errno on refusal, the contents of the file that should have changed (or stayed "old"),
 * that the name kept its mode, and that the entry count grew only by a newly made file. The
 * read-only-folder test returns the number of its first failed step (10 to 17), or 0 when all
 * pass.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/paths.h"
#include "testdata/as_ordinary_user.h"
#include "testdata/temp_folder.h"

namespace {

// lstat reports a link's own mode, not its target's; 0 stands for a missing name, which the table
// treats as nothing to compare.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The folder's entries: a replace must never leave its temporary file behind.
std::size_t Entries(const std::string& folder) {
    std::size_t n = 0;
    // Hidden names are counted too, so a leftover temporary file with a leading dot still shows.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

// What a case prepares in the folder; `path` is the name written.
enum class Setup {
    NewFile,
    PlainFile,
    ReadOnlyFile,
    LinkToFile,
    RelativeLinkChain,
    DanglingLink,
    LinkCircle,
    LinkToReadOnlyFile,
    Folder,
    LongName,
};

// When `check` is nullptr, a written case checks the written name itself and a refused case checks
// no contents.
struct Case {
    const char* name;
    Setup setup;
    bool written;       // the new contents arrived
    int error;          // errno of a refusal
    const char* check;  // the file whose contents are checked
};

TEST(FileReplace, KeepsUsersFilesAndTheirWill) {
    const Case cases[] = {
        {"a new file is made", Setup::NewFile, true, 0, "file"},
        {"a file is replaced, its mode kept", Setup::PlainFile, true, 0, "file"},
        {"a read-only file is refused", Setup::ReadOnlyFile, false, EACCES, "file"},
        {"a link's target is written, the link stays", Setup::LinkToFile, true, 0, "target"},
        {"a chain of relative links is followed", Setup::RelativeLinkChain, true, 0, "sub/target"},
        {"a link leading nowhere makes its target", Setup::DanglingLink, true, 0, "target"},
        {"a circle of links is refused", Setup::LinkCircle, false, ELOOP, nullptr},
        {"a link to a read-only file is refused", Setup::LinkToReadOnlyFile, false, EACCES, "target"},
        {"a folder is never replaced", Setup::Folder, false, EISDIR, nullptr},
        {"a 250-byte name still has room for the temporary file", Setup::LongName, true, 0, nullptr},
    };
    // A fresh TempFolder per case keeps one case's files and links out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string path = folder / "file";
        const std::string target = folder / "target";
        switch (c.setup) {
            case Setup::NewFile:
                break;
            case Setup::PlainFile:
                WriteFile(path, "old");
                // 0640 differs from the new-file mode 0644, so a replace that dropped the old mode
                // would fail the mode comparison.
                chmod(path.c_str(), 0640);
                break;
            case Setup::ReadOnlyFile:
                WriteFile(path, "old");
                // No write bit at all, which the refusal honours even for the superuser.
                chmod(path.c_str(), 0444);
                break;
            case Setup::LinkToFile:
                WriteFile(target, "old");
                ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
                break;
            case Setup::RelativeLinkChain:
                ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
                WriteFile(folder / "sub/target", "old");
                // The chain runs file -> inner -> sub/target with both links relative, so
                // "sub/target" must resolve against the link's folder; the first link dangles
                // until the second exists.
                ASSERT_EQ(symlink("inner", path.c_str()), 0);
                ASSERT_EQ(symlink("sub/target", (folder / "inner").c_str()), 0);
                break;
            case Setup::DanglingLink:
                // A relative link to a missing name: the replace must create folder/target and
                // leave the link as it is.
                ASSERT_EQ(symlink("target", path.c_str()), 0);
                break;
            case Setup::LinkCircle:
                // file -> other -> file: resolution has to stop with ELOOP.
                ASSERT_EQ(symlink("other", path.c_str()), 0);
                ASSERT_EQ(symlink("file", (folder / "other").c_str()), 0);
                break;
            case Setup::LinkToReadOnlyFile:
                WriteFile(target, "old");
                chmod(target.c_str(), 0444);
                // The refusal is judged on the file the link leads to.
                ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
                break;
            case Setup::Folder:
                ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
                break;
            case Setup::LongName:
                // 250 bytes plus ".ini" is 254, near the common 255-byte limit on one name, so a
                // temporary built by extending the file's own name could not fit.
                path = folder / (std::string(250, 'n') + ".ini");
                break;
        }
        // Gives 0 for NewFile and LongName, whose names do not exist yet.
        const mode_t before = ModeOf(path);
        const std::size_t entries = Entries(folder.Path());
        // Cleared so a refusal's code cannot be left over from an earlier call.
        errno = 0;
        EXPECT_EQ(platform::ReplaceFileContents(path, "new contents"), c.written);
        if (!c.written) {
            EXPECT_EQ(errno, c.error);
        }
        const std::string checked = c.check ? folder / c.check : path;
        if (c.written) {
            EXPECT_EQ(ReadFile(checked), "new contents");
        } else if (c.check) {
            EXPECT_EQ(ReadFile(checked), "old");
        }
        // The name written keeps its kind: a link stays a link, a file keeps its mode.
        if (before != 0) {
            // For a link, lstat compares the link's own mode, so a link replaced by a plain file
            // fails here; for PlainFile it proves 0640 survived.
            EXPECT_EQ(ModeOf(path), before);
        }
        if (c.setup == Setup::NewFile) {
            // 07777 masks off the file-type bits; 0644 is the default newFileMode.
            EXPECT_EQ(ModeOf(path) & 07777, 0644u);
        }
        // Only NewFile and LongName make the written name and only DanglingLink makes "target";
        // every other case rewrites an existing file, so a temporary file left behind would raise
        // the count by one.
        const std::size_t made = c.written && (c.setup == Setup::NewFile || c.setup == Setup::DanglingLink ||
                                               c.setup == Setup::LongName)
                                     ? 1
                                     : 0;
        EXPECT_EQ(Entries(folder.Path()), entries + made);
    }
}

TEST(FileReplace, NewFilesTakeTheModeAsked) {
    TempFolder folder;
    // Sets tempPrefix and newFileMode in order; tempSuffix keeps its default.
    ASSERT_TRUE(platform::ReplaceFileContents(folder / "private", "x", {".t-", 0600}));
    EXPECT_EQ(ModeOf(folder / "private") & 07777, 0600u);
    // A missing parent folder is not created.
    EXPECT_FALSE(platform::ReplaceFileContents(folder / "missing/file", "x"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileReplace, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
    TempFolder folder;
    const std::string box = folder / "box";
    ASSERT_EQ(mkdir(box.c_str(), 0755), 0);
    const std::string file = box + "/settings.ini";
    WriteFile(file, "a rather longer old text than the new one");
    // Without the folder's write bit no temporary file can be made beside the file, which forces
    // the in-place path.
    chmod(box.c_str(), 0555);
    // The parent must be searchable for the ordinary user to reach the box folder.
    chmod(folder.Path().c_str(), 0755);
    // Run as an ordinary user because the superuser could still create names in a 0555 folder.
    const int result = AsOrdinaryUser(folder.Path(), [&] {
        struct stat before, after;
        if (stat(file.c_str(), &before) != 0) return 10;
        // Sure enough, no new name can be made in the folder.
        if (platform::ReplaceFileContents(box + "/other.ini", "x")) return 11;
        // The new text is shorter than the old one, so a leftover tail would fail the next reads.
        if (!platform::ReplaceFileContents(file, "new text")) return 12;
        // The same inode shows the file was written in place, not renamed over.
        if (stat(file.c_str(), &after) != 0 || after.st_ino != before.st_ino) return 13;
        if (ReadFile(file) != "new text") return 14;
        // 100000 bytes grows the file well past its size, exercising the reserve-first path.
        if (!platform::ReplaceFileContents(file, std::string(100000, 'g'))) return 15;
        if (ReadFile(file) != std::string(100000, 'g')) return 16;
        // A writer that makes the file by its name writes it elsewhere first.
        const bool byName =
            platform::ReplaceFileWith(file,
                                      [&](const std::string& temporary) {
                                          WriteFile(temporary, "by name");
                                          // Succeeds only if the temporary ends in the requested
                                          // suffix and does not start with box's path, since no
                                          // name can be made there.
                                          return temporary.ends_with(".ini") && temporary.rfind(box, 0) != 0;
                                      },
                                      {.tempSuffix = ".ini"});
        if (!byName || ReadFile(file) != "by name") return 17;
        return 0;
    });
    // Gives back the write bit so the folder's cleanup can remove the file.
    chmod(box.c_str(), 0755);
    EXPECT_EQ(result, 0);
}

TEST(FileReplace, AWriterByNameFillsATemporaryFileBesideTheFile) {
    TempFolder folder;
    const std::string file = folder / "picture.png", real = folder / "real.png";
    WriteFile(real, "old");
    chmod(real.c_str(), 0600);
    // A relative link, so the temporary must land in the link's folder.
    symlink("real.png", file.c_str());
    std::string used;
    EXPECT_TRUE(platform::ReplaceFileWith(file,
                                          [&](const std::string& temporary) {
                                              used = temporary;
                                              WriteFile(temporary, "new");
                                              return true;
                                          },
                                          {.tempSuffix = ".png"}));
    EXPECT_EQ(platform::FolderPart(used), folder.Path());
    EXPECT_TRUE(used.ends_with(".png")) << used;
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_TRUE(S_ISLNK(ModeOf(file)));
    // The target keeps 0600 instead of taking the new-file mode 0644.
    EXPECT_EQ(ModeOf(real) & 07777, 0600u);
    // A writer that fails leaves the file as it was and nothing beside it.
    EXPECT_FALSE(platform::ReplaceFileWith(file, [](const std::string& temporary) {
        WriteFile(temporary, "half");
        return false;
    }));
    EXPECT_EQ(ReadFile(real), "new");
    // real.png and the link only; a leftover temporary would make three.
    EXPECT_EQ(Entries(folder.Path()), 2u);
}

}  // namespace

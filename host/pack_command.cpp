/*
 * Implements the pack subcommand: RunPackCommand checks the shape of the arguments and sends list,
 * restore or backup to its handler, and each handler reports through the error string and an exit
 * code. list and restore open the pack with PackReader. restore answers every name clash with the
 * single decision given on the command line. backup resolves each style as --style does and builds
 * the pack with PackBuilder. Usage mistakes return kExitUsage, and failures of the work return
 * kExitFailed.
 */
#include "host/pack_command.h"

#include <cstdio>
#include <filesystem>

#include "filter/strings.h"
#include "host/diagnostics.h"
#include "host/style_library.h"
#include "library/pack_backup.h"
#include "library/pack_file.h"
#include "library/pack_restore.h"
#include "platform/paths.h"

namespace {

// The message is the file name followed by the filter's text for that string id.
std::string Reason(const std::string& file, int stringId) {
    return file + ": " + FilterString(stringId);
}

int List(const std::string& pack, std::string& error) {
    PackReader reader;
    // A pack that cannot be opened is reported with the reader's error id turned into text.
    if (!reader.Open(pack)) {
        error = Reason(pack, reader.error);
        return kExitFailed;
    }
    // The printed size adds the pack header to the entries' total.
    std::printf("%s: %d styles, %d files, %s bytes\n", pack.c_str(), reader.styles,
                static_cast<int>(reader.entries.size()),
                FormatPackSize(kPackHeaderSize + reader.total).c_str());
    // Entries are numbered from 1, and a one-byte entry says "byte".
    for (std::size_t i = 0; i < reader.entries.size(); ++i)
        std::printf("%3d. %s (%lld %s)\n", static_cast<int>(i) + 1, reader.entries[i].storedName.c_str(),
                    static_cast<long long>(reader.entries[i].size),
                    reader.entries[i].size == 1 ? "byte" : "bytes");
    return kExitDone;
}

// A free name beside the taken one: "Name-2.ext", "Name-3.ext", ...
std::string FreeName(const std::string& folder, const std::string& stored) {
    // The stem ends at the last dot, so "a.b.png" gives "a.b", and a name without a dot is used
    // whole. Numbers count up from 2 until the built name is absent from the folder.
    const std::size_t dot = stored.rfind('.');
    const std::string stem = dot == std::string::npos ? stored : stored.substr(0, dot);
    for (int n = 2;; ++n) {
        const std::string name = RenamedFile(stem + "-" + std::to_string(n), stored);
        if (!std::filesystem::exists(platform::JoinPath(folder, name))) return name;
    }
}

int Restore(const std::string& pack, const std::string& folder, Clash decision, std::string& error) {
    PackReader reader;
    if (!reader.Open(pack)) {
        error = Reason(pack, reader.error);
        return kExitFailed;
    }
    std::error_code failed;
    // The creation error is ignored and the directory test below decides, so an existing folder
    // passes and a file of that name fails.
    std::filesystem::create_directories(folder, failed);
    if (!std::filesystem::is_directory(folder)) {
        error = folder + ": " + FilterString(904) + std::string(" (cannot make the folder)");
        return kExitFailed;
    }
    const RestoreResult result =
        RestorePack(reader, folder, [&](const std::string& stored, const std::string&) {
            ClashAnswer answer{decision, ""};
            // Every clash gets the command line's decision; only Rename needs a new name, found
            // fresh for each stored file.
            if (decision == Clash::Rename) answer.newName = FreeName(folder, stored);
            return answer;
        });
    if (!result.ok) {
        // On failure only the first error is reported.
        error = result.errors.front();
        return kExitFailed;
    }
    // The folder as the restored styles name it: a relative one is taken from the current folder.
    const std::string where = std::filesystem::absolute(folder, failed).lexically_normal().string();
    std::printf("%d of %d files restored into %s\n", result.written, static_cast<int>(reader.entries.size()),
                where.c_str());
    // Each rename pair is printed on its own indented line.
    for (const auto& [stored, renamed] : result.renames)
        std::printf("  %s as %s\n", stored.c_str(), renamed.c_str());
    return kExitDone;
}

int Backup(const std::string& pack, const std::vector<std::string>& styles, const std::string& moduleFolder,
           std::string& error) {
    // A pack holds so many styles; more would be dropped without a word.
    if (styles.size() > static_cast<std::size_t>(kPackMaxStyles)) {
        error = pack + ": a pack holds at most " + std::to_string(kPackMaxStyles) + " styles, " +
                std::to_string(styles.size()) + " were given";
        return kExitFailed;
    }
    // Each style is found as --style finds it: a file, or a name among the user's styles, then the
    // shipped ones.
    std::vector<std::string> paths;
    for (const std::string& s : styles) {
        std::string path;
        // The first style that cannot be found stops the backup with FindStyle's error, before
        // anything is written.
        if (!FindStyle(s, moduleFolder, path, error)) return kExitFailed;
        paths.push_back(std::filesystem::absolute(path).string());
    }
    // The theme is made in memory (nothing is written beside the styles or the module).
    const std::string styleFolder = platform::JoinPath(moduleFolder, "Style");
    PaletteList list, textures, environments;
    list.Init("", styleFolder, "as", "STYLE", 0, kPackMaxStyles, 0, 0);
    list.SetList(paths, 0);
    textures.Init("", "", "", "TEXTURE", 1, 52, 0, 0);
    textures.SetList({""}, -1);
    environments.Init("", "", "", "FOREGROUND", 1, 52, 0, 0);
    environments.SetList({""}, -1);
    const BackupSources sources{list,
                                textures,
                                environments,
                                styleFolder,
                                platform::JoinPath(moduleFolder, "Texture"),
                                platform::JoinPath(moduleFolder, "Foreground"),
                                ""};
    PackBuilder builder;
    // The pack is written only when gathering succeeded; the first builder error is reported, or a
    // generic cannot-write text when there is none.
    const bool gathered = GatherBackup(kBackupAllStyles, sources, pack, builder) && builder.Write(pack);
    if (!gathered) {
        error = builder.errors.empty() ? pack + ": " + FilterString(kStringPackCannotWrite)
                                       : builder.errors.front();
        return kExitFailed;
    }
    // Reports in the same form as list, from the builder's counts.
    std::printf("%s: %d styles, %d files, %s bytes\n", pack.c_str(), builder.styles,
                static_cast<int>(builder.entries.size()),
                FormatPackSize(kPackHeaderSize + builder.total).c_str());
    return kExitDone;
}

}  // namespace

// The help text is a fixed string naming the forms of the three verbs and the restore clash
// options.
const char* PackHelp() {
    return "usage: shaderhost pack list FILE.asz\n"
           "       shaderhost pack restore FILE.asz FOLDER [--overwrite | --rename | --skip]\n"
           "       shaderhost pack backup FILE.asz --styles STYLE...\n"
           "\n"
           "Backup packs carry styles, the pictures they use and a theme in one file. list shows what a\n"
           "pack holds; restore copies it into FOLDER (a file already there that differs is skipped, or\n"
           "overwritten, or restored under a free name such as Granite-2.png; the restored styles follow\n"
           "the new names); backup packs the given styles with their textures and environment pictures: a\n"
           "style is a file or a name as --style takes it (your own styles first, then the shipped ones).\n"
           "\n"
           "Examples:\n"
           "  shaderhost pack list Summer.asz\n"
           "  shaderhost pack restore Summer.asz ~/styles --rename\n"
           "  shaderhost pack backup Summer.asz --styles Gold Chrome ~/styles/Mine.as\n";
}

int RunPackCommand(const std::vector<std::string>& a, const std::string& moduleFolder, std::string& error) {
    // No arguments give an empty verb, which falls through to the usage error.
    const std::string verb = a.empty() ? "" : a[0];
    if (verb == "list" && a.size() == 2) return List(a[1], error);
    if (verb == "restore" && (a.size() == 3 || a.size() == 4)) {
        // Without a fourth argument a clash is skipped.
        Clash decision = Clash::Skip;
        if (a.size() == 4) {
            if (a[3] == "--overwrite")
                decision = Clash::Overwrite;
            else if (a[3] == "--rename")
                decision = Clash::Rename;
            else if (a[3] != "--skip") {
                error = "restore takes --overwrite, --rename or --skip, not " + a[3];
                return kExitUsage;
            }
        }
        return Restore(a[1], a[2], decision, error);
    }
    // At least one style must follow --styles, since this shape needs four arguments.
    if (verb == "backup" && a.size() >= 4 && a[2] == "--styles")
        return Backup(a[1], std::vector<std::string>(a.begin() + 3, a.end()), moduleFolder, error);
    // Any other shape ends here, including a known verb with the wrong argument count.
    error =
        "pack takes list FILE, restore FILE FOLDER [--overwrite|--rename|--skip] or backup FILE --styles "
        "STYLE...";
    return kExitUsage;
}

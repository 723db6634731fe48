// cryptprofile: makes and inspects the scrambled profiles that the setup programs read.
//
//   cryptprofile set FILE TAG VALUE   insert or replace a record (the file is made when missing)
//   cryptprofile get FILE TAG         print the value
//   cryptprofile list FILE            print every record as TAG=VALUE, one a line
//   cryptprofile dump FILE            print the store's own dump
//
// Errors are one line on standard error and a non-zero exit status: 1 for a missing tag or a file that
// cannot be read or written, 2 for a wrong command line.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui_services.h"
#include "setup/common/crypt_profile.h"
#include "setup/common/profile_key.h"

namespace {

const char kUsage[] =
    "usage: cryptprofile set FILE TAG VALUE\n"
    "       cryptprofile get FILE TAG\n"
    "       cryptprofile list FILE\n"
    "       cryptprofile dump FILE\n"
    "Makes and inspects the scrambled profiles (portal and title profiles) of the setup programs.\n"
    "  set   insert or replace the record TAG (tags match byte for byte); the file is made when missing\n"
    "  get   print the value of TAG\n"
    "  list  print every record as TAG=VALUE, one a line\n"
    "  dump  print the record counts and every record as the store reports them\n";

// The store's diagnostics become plain lines: on standard output for `dump`, else on standard error.
class LineUi : public platform::UiServices {
  public:
    explicit LineUi(FILE* out) : out_(out) {}
    platform::Answer ShowMessage(const platform::MessageRequest& request) override {
        std::fprintf(out_, "%s\n", request.text.c_str());
        return platform::Answer::Retry;
    }

  private:
    FILE* out_;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "cryptprofile: %s\n", message.c_str());
    return 1;
}

enum class FileState { Missing, Empty, Profile, Other, Unreadable };

FileState Inspect(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return FileState::Missing;
    if (S_ISDIR(st.st_mode)) return FileState::Unreadable;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return FileState::Unreadable;
    char head[5] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (n == 0) return FileState::Empty;
    return n == sizeof head && std::memcmp(head, "QMRV", 5) == 0 ? FileState::Profile : FileState::Other;
}

// Opens an existing profile for reading; an error line and false when it is none.
bool OpenForReading(setup::CryptProfile& profile, const std::string& path) {
    switch (Inspect(path)) {
        case FileState::Missing:
            Fail("cannot read " + path + ": no such file");
            return false;
        case FileState::Unreadable:
            Fail("cannot read " + path);
            return false;
        case FileState::Empty:
        case FileState::Other:
            Fail(path + " is not a profile");
            return false;
        case FileState::Profile:
            break;
    }
    profile.Open(path, setup::kProfileKey);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const int wanted = command == "set"                           ? 5
                       : command == "get"                         ? 4
                       : (command == "list" || command == "dump") ? 3
                                                                  : 0;
    if (wanted == 0 || argc != wanted) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string path = argv[2];
    LineUi ui(command == "dump" ? stdout : stderr);
    platform::ScopedUi scoped(&ui);
    setup::CryptProfile profile;

    if (command == "set") {
        // Never overwrite a file that is not a profile: it may be something else given by mistake.
        const FileState state = Inspect(path);
        if (state == FileState::Unreadable) return Fail("cannot read " + path);
        if (state == FileState::Other) return Fail(path + " is not a profile");
        profile.Open(path, setup::kProfileKey);
        if (!profile.SetText(argv[3], argv[4])) return Fail("cannot set " + std::string(argv[3]));
        if (!profile.Close()) return Fail("cannot write " + path);
        return 0;
    }
    if (!OpenForReading(profile, path)) return 1;
    if (command == "get") {
        const auto value = profile.Find(argv[3]);
        if (!value) return Fail("no tag \"" + std::string(argv[3]) + "\" in " + path);
        std::fwrite(value->data(), 1, value->size(), stdout);
        std::fputc('\n', stdout);
    } else if (command == "list") {
        for (const auto& [tag, value] : profile.Records()) {
            std::fwrite(tag.data(), 1, tag.size(), stdout);
            std::fputc('=', stdout);
            std::fwrite(value.data(), 1, value.size(), stdout);
            std::fputc('\n', stdout);
        }
    } else {
        profile.Dump();
    }
    return 0;
}

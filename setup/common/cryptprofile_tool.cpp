// cryptprofile: makes and inspects the scrambled profiles that the setup programs read.
//
//   cryptprofile set [--force] FILE TAG VALUE   insert or replace a record (the file is made when missing)
//   cryptprofile get FILE TAG                   print the value
//   cryptprofile list FILE                      print every record as TAG=VALUE, one a line
//   cryptprofile dump FILE                      print the store's own dump
//
// Errors are one line on standard error and a non-zero exit status: 1 for a missing tag or a file that
// cannot be read or written, 2 for a wrong command line. A damaged profile (one that loading had to cut
// back, or one scrambled with another key) cannot be read whole: get, list and dump report it with 1,
// and set refuses to write its remains over it unless --force accepts the repair. Whatever is printed
// has its control characters and backslashes escaped, so a crafted tag or value can neither forge lines
// nor reach the terminal as a control sequence.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ui_services.h"
#include "setup/common/crypt_profile.h"
#include "setup/common/profile_key.h"

namespace {

const char kUsage[] =
    "usage: cryptprofile set [--force] FILE TAG VALUE\n"
    "       cryptprofile get FILE TAG\n"
    "       cryptprofile list FILE\n"
    "       cryptprofile dump FILE\n"
    "Makes and inspects the scrambled profiles (portal and title profiles) of the setup programs.\n"
    "  set   insert or replace the record TAG (tags match byte for byte); the file is made when missing.\n"
    "        A damaged profile is not written: --force saves its sound records with the new one\n"
    "  get   print the value of TAG\n"
    "  list  print every record as TAG=VALUE, one a line\n"
    "  dump  print the record counts and every record as the store reports them\n"
    "Control characters, backslashes and \"=\" in a listed tag are printed as \\n, \\r, \\t, \\\\ or \\xHH.\n"
    "Exit status: 0 done, 1 a missing tag or a file that cannot be read (damaged included) or written,\n"
    "2 a wrong command line.\n";

// `text` printable on one line: C0 and C1 control characters, DEL, bytes that are no UTF-8 and
// backslashes escaped (and "=" as well with `escapeEquals`, so that a listed tag cannot end early).
std::string Escaped(std::string_view text, bool escapeEquals = false) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    auto hex = [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (escapeEquals && c == '=')) {
            hex(c);
        } else if (c >= 0x80) {
            // A whole UTF-8 sequence of a printable character stays; anything else goes byte by byte.
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            bool valid = length > 0 && c < 0xF5 && i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k)
                valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (valid) {
                const unsigned char d = static_cast<unsigned char>(text[i + 1]);
                // Overlong forms, surrogates, code points past U+10FFFF and the C1 controls.
                if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) ||
                    (c == 0xF4 && d >= 0x90) || (c == 0xC2 && d < 0xA0))
                    valid = false;
            }
            if (!valid) {
                hex(c);
            } else {
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
        } else {
            out += char(c);
        }
        ++i;
    }
    return out;
}

// The store's diagnostics become plain lines: on standard output for `dump`, else on standard error.
class LineUi : public platform::UiServices {
  public:
    explicit LineUi(FILE* out) : out_(out) {}
    platform::Answer ShowMessage(const platform::MessageRequest& request) override {
        std::fprintf(out_, "%s\n", Escaped(request.text).c_str());
        return platform::Answer::Retry;
    }

  private:
    FILE* out_;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "cryptprofile: %s\n", Escaped(message).c_str());
    return 1;
}

// The one line that says why a damaged profile is neither read nor written.
std::string DamageText(const std::string& path, const setup::CryptProfile& profile) {
    return path + " is damaged: " + profile.Damage();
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
    const bool force = command == "set" && argc > 2 && std::strcmp(argv[2], "--force") == 0;
    const int first = force ? 3 : 2;  // FILE
    const int wanted = command == "set"                           ? 3
                       : command == "get"                         ? 2
                       : (command == "list" || command == "dump") ? 1
                                                                  : 0;
    if (wanted == 0 || argc - first != wanted) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string path = argv[first];
    LineUi ui(command == "dump" ? stdout : stderr);
    platform::ScopedUi scoped(&ui);
    setup::CryptProfile profile;

    if (command == "set") {
        // Never overwrite a file that is not a profile: it may be something else given by mistake.
        const FileState state = Inspect(path);
        if (state == FileState::Unreadable) return Fail("cannot read " + path);
        if (state == FileState::Other) return Fail(path + " is not a profile");
        profile.Open(path, setup::kProfileKey);
        // Saving the remains of a damaged profile would lose the records that loading had to drop.
        if (!profile.Damage().empty() && !force)
            return Fail(DamageText(path, profile) + "; not written (--force writes its sound records)");
        if (!profile.SetText(argv[first + 1], argv[first + 2]))
            return Fail("cannot set " + std::string(argv[first + 1]));
        if (!profile.Close()) return Fail("cannot write " + path + ": " + std::strerror(errno));
        return 0;
    }
    if (!OpenForReading(profile, path)) return 1;
    const bool damaged = !profile.Damage().empty();
    if (command == "get") {
        if (damaged) return Fail(DamageText(path, profile));
        const auto value = profile.Find(argv[first + 1]);
        if (!value) return Fail("no tag \"" + std::string(argv[first + 1]) + "\" in " + path);
        std::fputs(Escaped(*value).c_str(), stdout);
        std::fputc('\n', stdout);
    } else if (command == "list") {
        if (damaged) return Fail(DamageText(path, profile));
        for (const auto& [tag, value] : profile.Records())
            std::printf("%s=%s\n", Escaped(tag, true).c_str(), Escaped(value).c_str());
    } else {
        // The dump shows what could be read of a damaged file, and still reports the damage.
        profile.Dump();
        if (damaged) return Fail(DamageText(path, profile));
    }
    return 0;
}

#include "host/apply_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/descriptor_text.h"
#include "host/host_session.h"
#include "host/picture_files.h"
#include "host/plugin_module.h"
#include "host/progress_bar.h"
#include "host/style_descriptor.h"
#include "platform/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ModuleFolder(const std::string& pluginPath) {
    char* resolved = realpath(pluginPath.c_str(), nullptr);
    std::string folder(platform::FolderPart(resolved ? resolved : pluginPath));
    std::free(resolved);
    return folder.empty() ? "." : folder;
}

// A style given by a bare name that is not a file here is one of the styles shipped beside the module.
std::string FindStyle(const std::string& style, const std::string& moduleFolder) {
    if (style.empty() || IsFile(style) || style.find('/') != std::string::npos) return style;
    const std::string shipped = platform::JoinPath(platform::JoinPath(moduleFolder, "Style"), style);
    return IsFile(shipped) ? shipped : style;
}

bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// Written beside `path` first and renamed into place, like the output picture.
bool WriteTextAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".~" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

std::string ResultText(int16_t result) {
    const std::string code = " (result " + std::to_string(result) + ")";
    if (result == kPiErrMemoryFull) return "the filter ran out of memory" + code;
    if (result == kPiErrUserCanceled) return "the filter did not finish the run" + code;
    return "the filter failed" + code;
}

}  // namespace

int Apply(const CommandLine& line, const std::string& programFolder, std::string& error) {
    const Clock::time_point begin = Clock::now();
    const std::string pluginPath =
        line.plugin.empty() ? platform::JoinPath(programFolder, "shader.8bf") : line.plugin;
    PluginModule module;
    if (!module.Load(pluginPath, error)) return 1;

    DescriptorItems items;
    if (!line.replay.empty()) {
        std::string text;
        if (!ReadText(line.replay, text)) {
            error = "cannot read " + line.replay;
            return 1;
        }
        if (!DescriptorFromText(text, items, error)) {
            error = line.replay + ": " + error;
            return 1;
        }
    } else {
        StyleParameters style;
        if (!BuildStyle(FindStyle(line.style, ModuleFolder(pluginPath)), line.settings, style, error))
            return 1;
        items = StyleDescriptor(style);
    }

    const Clock::time_point decodeStart = Clock::now();
    HostPicture picture;
    if (!ReadPicture(programFolder, line.input, picture, error)) return 1;
    if (!line.selection.empty() && !ReadSelection(programFolder, line.selection, picture, error)) return 1;

    const Clock::time_point renderStart = Clock::now();
    HostSession session(module.EntryPoint());
    session.SetPicture(&picture);
    if (!session.SetDescriptor(items, kPiPlaySilent)) {
        error = "not enough memory for the style";
        return 1;
    }
    session.Record().progressProc = ShowProgress;
    EnableProgressBar();
    const int16_t result = session.Run();
    EndProgressBar();
    if (result != 0) {
        error = ResultText(result);
        return 1;
    }

    const Clock::time_point encodeStart = Clock::now();
    if (!WritePictureAtomically(programFolder, line.output, picture, error)) return 1;
    const Clock::time_point encodeEnd = Clock::now();

    if (!line.record.empty()) {
        DescriptorItems written;
        std::string text;
        if (!session.Descriptor(written)) {
            error = "the filter wrote no descriptor to record";
            return 1;
        }
        if (!DescriptorToText(written, text, error)) return 1;
        if (!WriteTextAtomically(line.record, text)) {
            error = "cannot write " + line.record;
            return 1;
        }
    }
    if (line.timings) {
        std::fprintf(stderr, "timings: decode %.3f s, render %.3f s, encode %.3f s, total %.3f s\n",
                     Seconds(decodeStart, renderStart), Seconds(renderStart, encodeStart),
                     Seconds(encodeStart, encodeEnd), Seconds(begin, Clock::now()));
    }
    return 0;
}

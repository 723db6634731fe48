/*
 * Runs the module over one picture, or over none when only a style or a record is wanted, and
 * hands lists over to the batch code. Apply checks every target, builds the style through
 * BuildRunStyle, and then either writes the style and the record at once or calls ShadePicture,
 * which reads the picture, grows its canvas, runs the module through a HostSession and writes the
 * result atomically. Each step returns kExitDone, kExitFailed or kExitUsage, with a one-line
 * reason in `error`; Diagnostics gathers warnings, and under --strict its status stops the run
 * before anything is shaded or written.
 */
#include "host/apply_command.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filter/state_file.h"
#include "filter/style_fields.h"
#include "host/batch_command.h"
#include "host/canvas.h"
#include "host/descriptor_text.h"
#include "host/diagnostics.h"
#include "host/host_session.h"
#include "host/output_targets.h"
#include "host/picture_files.h"
#include "host/plugin_module.h"
#include "host/program_folder.h"
#include "host/progress_bar.h"
#include "host/style_descriptor.h"
#include "host/style_library.h"
#include "library/settings.h"
#include "library/style_file.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/thread_count.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Checks a file target before any work is done: the reason it cannot be written, or empty.
int CheckTarget(const std::string& path, bool picture, std::string& error) {
    // An empty path is a target that was not asked for, so there is nothing to check.
    if (path.empty()) return kExitDone;
    const std::string why = WhyNotWritable(path, !picture);
    // For a picture, an extension shaderhost cannot write is a usage error (status 2) and outranks
    // other reasons, except that a folder is told as a folder; any other reason to refuse is a
    // failure (status 1).
    if (picture && why != "it is a folder" && !WritesFormatOf(path)) {
        const std::string extension = FormatName(path);
        error = "cannot write " + path + ": " +
                (extension.empty() ? std::string("it has no extension to tell the format")
                                   : "." + extension + " is not a format shaderhost writes") +
                " (it writes " + WrittenFormats() + ")";
        return kExitUsage;
    }
    if (why.empty()) return kExitDone;
    error = "cannot write " + path + ": " + why;
    return kExitFailed;
}

// The reason a text target could not be written, from the pre-check's findings or the writer's errno.
std::string TextFailure(const std::string& path, int reason) {
    // A reason the pre-check finds now wins; otherwise the writer's errno is told, with a full
    // disk and a pipe nobody reads named plainly.
    std::string why = WhyNotWritable(path, true);
    if (why.empty())
        why = reason == ENOSPC || reason == EDQUOT ? "the disk is full"
              : reason == ENXIO                    ? "nothing reads from the pipe"
                                                   : std::strerror(reason);
    return "cannot write " + path + ": " + why;
}

int WriteRecord(const std::string& path, const DescriptorItems& items, std::string& error) {
    std::string text;
    if (!DescriptorToText(items, text, error)) return kExitFailed;
    if (WriteTextOutput(path, text)) return kExitDone;
    error = TextFailure(path, errno);
    return kExitFailed;
}

// An existing style file keeps its other lines; anything else (a picture given by mistake, a pipe) is
// written as a new style file whole.
int WriteStyle(const std::string& path, const StyleParameters& style, std::string& error) {
    std::string existing;
    // Only a path that is no other kind of thing is read. A missing file is fine and starts from
    // empty text, but one that exists and cannot be read stops the write.
    if (platform::NonFileKind(path).empty() && !platform::ReadRegularFile(path, existing) &&
        errno != ENOENT) {
        error = "cannot write " + path + ": it is there but cannot be read (" + std::strerror(errno) + ")";
        return kExitFailed;
    }
    // Text that is not a style file is dropped, so the new style file is written whole instead of
    // merged into it.
    if (!IsStyleFileText(existing)) existing.clear();
    std::string text;
    if (!StyleFileText(existing, style, text)) {
        error = "cannot write " + path + ": a path in the style does not fit on one line";
        return kExitFailed;
    }
    if (WriteTextOutput(path, text)) return kExitDone;
    error = TextFailure(path, errno);
    return kExitFailed;
}

std::string StrictStop() {
    return "--strict: stopped before shading for the errors above; nothing is written";
}

}  // namespace

int BuildRunStyle(const CommandLine& line, const std::string& moduleFolder, const std::string& programFolder,
                  StyleParameters& style, Diagnostics& diagnostics, std::string& error,
                  std::string* styleFile) {
    StyleSources sources;
    if (!line.style.empty() && !FindStyle(line.style, moduleFolder, sources.styleFile, error))
        return kExitFailed;
    if (styleFile) *styleFile = sources.styleFile;
    sources.replay = line.replay;
    sources.settings = line.settings;
    SetModuleFolders(sources, moduleFolder, programFolder);
    // The replay and the settings go with the found style file, so that BuildStyle can layer them
    // all in one place.
    return BuildStyle(sources, style, diagnostics, error);
}

int ShadePicture(const ShadeSetup& setup, const std::string& input, const std::string& selection,
                 const std::string& output, Diagnostics& diagnostics, std::string& error, PictureTimes& times,
                 DescriptorItems* recorded) {
    const Clock::time_point decodeStart = Clock::now();
    const StyleParameters& style = setup.style;
    // The bar gives 10 to reading and 50 to shading; writing takes 40 when the output keeps
    // transparency and 10 otherwise.
    if (setup.progressBar) EnableProgressBar(10, 50, FormatKeepsTransparency(output) ? 40 : 10);
    BeginPhase(RunPhase::Reading);
    if (SampleBits(input) == 16)
        diagnostics.Note(input + " has 16 bits a sample: it is shaded and written with 8");
    HostPicture picture;
    if (!ReadPicture(setup.programFolder, input, picture, error) ||
        (!selection.empty() && !ReadSelection(setup.programFolder, selection, picture, error))) {
        EndProgressBar();
        return kExitFailed;
    }

    // A format without transparency gets the result laid on a colour: --background's, else white (the
    // colours that transparent pixels hide are nothing a user chose, and read as a black fringe).
    const bool flatten = setup.haveBackground || (picture.transparency && !FormatKeepsTransparency(output));
    if (picture.transparency && !FormatKeepsTransparency(output) && !setup.haveBackground)
        diagnostics.Warn(input + " has transparency, which " + FormatName(output) +
                             " cannot keep (--background COLOR lays the result on a colour)",
                         "the transparent parts of " + output + " are laid on white");

    // The grown canvas is measured against the picture as it was, so that sizes stay as they were.
    StyleParameters used = style;
    EndPhase();
    if (!setup.expand.empty()) {
        Margins margins;
        if (setup.expand == "auto") {
            // auto takes the shadow's margins for the picture's size and keeps only what reaches
            // beyond the object. A number gives the same margin on all four sides, as atoi reads
            // it, so text that is not a number gives 0.
            margins = MarginsBeyondObject(ShadowMargins(style, picture.width, picture.height), picture);
        } else {
            const int pixels = std::atoi(setup.expand.c_str());
            margins = {pixels, pixels, pixels, pixels};
        }
        // Sizes that follow the picture (ModeSize 0) are fixed (ModeSize 2) to the reference size
        // of the ungrown picture: a 400×300 picture grown by 50 on each side keeps the sizes of
        // 400×300, not of 500×400.
        if (used.ModeSize == 0 && !margins.Empty()) {
            used.ModeSize = 2;
            used.FixSize = ReferenceSize(style, picture.width, picture.height);
        }
        if (!ExpandCanvas(picture, margins, setup.background, error)) {
            EndProgressBar();
            return kExitFailed;
        }
    }
    // Under --strict, any warning so far, whether from building the style or from the lines above,
    // shows here and stops the picture before the module runs.
    if (diagnostics.Status() != kExitDone) {
        EndProgressBar();
        error = StrictStop();
        return diagnostics.Status();
    }

    const Clock::time_point renderStart = Clock::now();
    BeginPhase(RunPhase::Shading);
    HostSession session(setup.entryPoint);
    session.SetPicture(&picture);
    // The editor opens from the filter's last-state file: a style given for it goes there first, with
    // its file, which the editor names (and chooses in its style palette unless --set or --replay
    // changed the values).
    if (setup.editing && !setup.styleName.empty() &&
        !WriteStartingStyle(StateFilePath(setup.moduleFolder), used, setup.styleFile, setup.styleAsIs))
        diagnostics.Warn("the editor cannot start from " + setup.styleName,
                         "the filter's last-state file cannot be written; it opens on its last style");
    // In the editor the module shows its dialog; otherwise it replays the descriptor silently.
    if (!session.SetDescriptor(StyleDescriptor(used), setup.editing ? kPiPlayDisplay : kPiPlaySilent)) {
        EndProgressBar();
        error = "not enough memory for the style";
        return kExitFailed;
    }
    // With the terminal bar, the module reports to ShowProgress; otherwise it reports to
    // setup.progress, which may be null.
    session.Record().progressProc = setup.progressBar ? ShowProgress : setup.progress;
    const int16_t result = session.Run();
    if (result != 0) {
        EndProgressBar();
        error = setup.editing && result == kPiErrUserCanceled
                    ? "the editor was cancelled; " + output + " is not written"
                    : RunResultText(result);
        return kExitFailed;
    }

    const Clock::time_point encodeStart = Clock::now();
    BeginPhase(RunPhase::Writing);
    // Flattening comes after shading, so the module works on the transparent picture.
    if (flatten) Flatten(picture, setup.background);
    const bool written = WritePictureAtomically(setup.programFolder, output, picture, error);
    if (written) EndPhase();
    EndProgressBar();
    if (!written) return kExitFailed;
    const Clock::time_point encodeEnd = Clock::now();
    // decode covers reading, the checks and growing the canvas, render covers the module's run,
    // and encode covers flattening and writing.
    times = {Seconds(decodeStart, renderStart), Seconds(renderStart, encodeStart),
             Seconds(encodeStart, encodeEnd)};

    if (recorded) {
        // The picture is already written at this point, so a missing descriptor fails the run with
        // the output in place.
        if (!session.Descriptor(*recorded)) {
            error = "the filter wrote no descriptor to record";
            return kExitFailed;
        }
        // The record keeps the style as given, not the sizes fixed for a grown canvas.
        for (DescriptorItem& item : *recorded)
            if (const StyleField* field = FindFieldByCode(item.key);
                field && !field->IsText() && GetInteger(*field, used) != GetInteger(*field, style))
                item = DescriptorItem::Integer(item.key, GetInteger(*field, style));
    }
    return kExitDone;
}

int Apply(const CommandLine& line, const std::string& programFolder, std::string& error) {
    const Clock::time_point begin = Clock::now();
    const bool editing = line.command == "edit";
    // The image-file library and the filter module take their thread count from the environment.
    if (!line.threads.empty()) setenv(platform::kThreadsVariable, line.threads.c_str(), 1);
    if (editing && !platform::GuiAvailable()) {
        const char* display = std::getenv("DISPLAY");
        // The reason depends on whether DISPLAY is unset or names a display that cannot be opened.
        error = display && *display ? "edit needs a display to show the editor on (the display '" +
                                          std::string(display) + "' cannot be opened)"
                                    : "edit needs a display to show the editor on (DISPLAY is not set)";
        return kExitFailed;
    }
    const std::string pluginPath =
        line.plugin.empty() ? platform::JoinPath(programFolder, "shader.8bf") : line.plugin;
    PluginModule module;
    if (!module.Load(pluginPath, error)) return kExitFailed;
    const std::string moduleFolder = ModuleFolder(pluginPath);
    // A batch returns from here; everything below handles one picture or none.
    if (line.Batch()) return ApplyBatch(line, module, programFolder, moduleFolder, error);

    // Every target is checked before anything is read or shaded.
    const bool styleOnly = line.input.empty();
    for (const auto& [path, picture] :
         {std::pair{line.output, true}, {line.record, false}, {line.saveStyle, false}})
        if (int status = CheckTarget(path, picture, error); status != kExitDone) return status;
    // No target may be the same file as the input or the selection.
    if (!TargetsDistinct(
            {{line.input, "the input"}, {line.selection, "the selection"}},
            {{line.output, "the output"}, {line.record, "--record"}, {line.saveStyle, "--save-style"}},
            error))
        return kExitUsage;
    ShadeSetup setup;
    if (!line.background.empty() && !ParseColour(line.background, setup.background, error)) return kExitUsage;

    Diagnostics diagnostics(line.strict);
    StyleParameters& style = setup.style;
    if (int status =
            BuildRunStyle(line, moduleFolder, programFolder, style, diagnostics, error, &setup.styleFile);
        status != kExitDone)
        return status;

    // Without an input, no picture is read: the record is the descriptor of the built style, as
    // the module would be given it.
    if (styleOnly) {
        if (diagnostics.Status() != kExitDone) {
            error = StrictStop();
            return diagnostics.Status();
        }
        if (!line.record.empty())
            if (int status = WriteRecord(line.record, StyleDescriptor(style), error); status != kExitDone)
                return status;
        return WriteStyle(line.saveStyle, style, error);
    }

    setup.programFolder = programFolder;
    setup.moduleFolder = moduleFolder;
    setup.entryPoint = module.EntryPoint();
    setup.expand = line.expand;
    setup.haveBackground = !line.background.empty();
    setup.editing = editing;
    setup.styleName = line.style;
    // The editor picks the style in its palette only when neither --set nor --replay changed it.
    setup.styleAsIs = line.settings.empty() && line.replay.empty();
    // A single run always draws the terminal bar, so setup.progress is not used here.
    setup.progressBar = true;
    PictureTimes times;
    DescriptorItems recorded;
    if (int status = ShadePicture(setup, line.input, line.selection, line.output, diagnostics, error, times,
                                  line.record.empty() ? nullptr : &recorded);
        status != kExitDone)
        return status;
    if (!line.record.empty())
        if (int status = WriteRecord(line.record, recorded, error); status != kExitDone) return status;
    if (!line.saveStyle.empty())
        if (int status = WriteStyle(line.saveStyle, style, error); status != kExitDone) return status;
    if (line.timings) {
        // The total is measured from the start of Apply, so it includes loading the module.
        std::fprintf(stderr, "timings: decode %.3f s, render %.3f s, encode %.3f s, total %.3f s\n",
                     times.decode, times.render, times.encode, Seconds(begin, Clock::now()));
    }
    return kExitDone;
}

// shaderhost apply: runs the filter module over a picture file as a replayed action, without a dialog;
// with -o, over many pictures (host/batch_command.h).
#pragma once

#include <cstdint>
#include <string>

#include "filter/plugin_api.h"
#include "filter/style_parameters.h"
#include "host/canvas.h"
#include "host/command_line.h"
#include "host/diagnostics.h"
#include "host/host_descriptor.h"

// `programFolder` holds Rastra.dl and, by default, the module. Returns the exit status (0 done, 1 the
// run failed, 2 a usage error) with a one-line reason in `error` when it is not 0; warnings and notes
// are printed on the way.
int Apply(const CommandLine& line, const std::string& programFolder, std::string& error);

// The style of a run: every key at its default, then --style, --replay and each --set; warnings go to
// `diagnostics`; `styleFile`, when given, gets the file --style named. The exit status, with the reason
// in `error`.
int BuildRunStyle(const CommandLine& line, const std::string& moduleFolder, const std::string& programFolder,
                  StyleParameters& style, Diagnostics& diagnostics, std::string& error,
                  std::string* styleFile = nullptr);

// What every picture of a run shares: the module, the style as built and the canvas options.
struct ShadeSetup {
    std::string programFolder;  // where Rastra.dl lies
    std::string moduleFolder;
    PiEntryPoint entryPoint = nullptr;
    StyleParameters style;
    std::string expand;  // as --expand gives it, or empty
    bool haveBackground = false;
    Colour background;      // --background's, else white
    bool editing = false;   // the editor runs (shaderhost edit)
    std::string styleName;  // edit: --style as given, which the editor starts from
    std::string styleFile;  // edit: the file it names, which the editor shows
    bool styleAsIs = true;  // edit: no --set or --replay changed the style's values
    // The terminal's bar over one picture's reading, shading and writing; otherwise `progress`, when
    // given, is the module's progress procedure.
    bool progressBar = false;
    void (*progress)(int32_t done, int32_t total) = nullptr;
};

// Seconds spent reading, shading and writing a picture.
struct PictureTimes {
    double decode = 0, render = 0, encode = 0;
};

// Reads `input` (with `selection` when not empty), shades it with the setup's style and writes `output`
// atomically. The exit status, with a one-line reason in `error`; notes and warnings go to
// `diagnostics`, and under --strict a warning stops the picture before it is shaded. `recorded` gets
// the descriptor the module wrote, with the style as given.
int ShadePicture(const ShadeSetup& setup, const std::string& input, const std::string& selection,
                 const std::string& output, Diagnostics& diagnostics, std::string& error, PictureTimes& times,
                 DescriptorItems* recorded = nullptr);

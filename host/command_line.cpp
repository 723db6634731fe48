/*
 * Turns shaderhost's arguments into a CommandLine and holds the usage texts. Each command points
 * to a table of Option entries whose member pointers say where a value or flag lands, so one loop
 * fills the struct for every command. That loop maps short forms to long ones, splits
 * --name=value, refuses unknown, repeated or empty options, and gathers everything else as file
 * names. Only after the loop does it check what each command needs: a word for keys, nothing for
 * info, about and styles, INPUT and OUTPUT or a batch for apply and edit. Value formats are then
 * checked, but only the shard numbers are stored as numbers.
 */
#include "host/command_line.h"

#include <charconv>
#include <cstring>

#include "host/batch_plan.h"
#include "host/canvas.h"
#include "host/style_keys.h"

namespace {

// An option with a value stores it through text, one without stores true through flag. A value
// option with neither pointer, as --set is, appends to settings instead and may repeat. A no-value
// entry must name its flag, since the parser writes through it directly.
struct Option {
    const char* name;
    bool takesValue;
    std::string CommandLine::*text = nullptr;  // where a single value goes
    bool CommandLine::*flag = nullptr;
};

// The options of each command (--help is everyone's).
const Option kApply[] = {
    {"--style", true, &CommandLine::style},
    {"--selection", true, &CommandLine::selection},
    {"--set", true},
    {"--replay", true, &CommandLine::replay},
    {"--record", true, &CommandLine::record},
    {"--save-style", true, &CommandLine::saveStyle},
    {"--background", true, &CommandLine::background},
    {"--expand", true, &CommandLine::expand},
    {"--strict", false, nullptr, &CommandLine::strict},
    {"--timings", false, nullptr, &CommandLine::timings},
    {"--threads", true, &CommandLine::threads},
    {"--plugin", true, &CommandLine::plugin},
    {"--output-dir", true, &CommandLine::outputFolder},
    {"--from", true, &CommandLine::from},
    {"--null", false, nullptr, &CommandLine::nul},
    {"--name", true, &CommandLine::name},
    {"--overwrite", false, nullptr, &CommandLine::overwrite},
    {"--jobs", true, &CommandLine::jobs},
    {"--shard", true, &CommandLine::shard},
    {"--dry-run", false, nullptr, &CommandLine::dryRun},
};
// The short forms of options (the command must have the long one).
const std::pair<const char*, const char*> kShortOptions[] = {
    {"-o", "--output-dir"},
    {"-0", "--null"},
    {"-j", "--jobs"},
};
// edit takes no --set, --record or batch options, so using them is answered with the commands that
// do take them.
const Option kEdit[] = {
    {"--style", true, &CommandLine::style},
    {"--selection", true, &CommandLine::selection},
    {"--plugin", true, &CommandLine::plugin},
};
// info, about and styles share this table, so each of them takes only --plugin besides --help.
const Option kPluginOnly[] = {
    {"--plugin", true, &CommandLine::plugin},
};

// count is the length of options; keys has no table, so every option but --help is unknown for it.
struct Command {
    const char* name;
    const Option* options;
    std::size_t count;
};

// Only these names are found as commands, and their order sets the order of commands in
// OptionHome's message.
const Command kCommands[] = {
    {"apply", kApply, std::size(kApply)},
    {"edit", kEdit, std::size(kEdit)},
    {"info", kPluginOnly, std::size(kPluginOnly)},
    {"about", kPluginOnly, std::size(kPluginOnly)},
    {"keys", nullptr, 0},
    {"styles", kPluginOnly, std::size(kPluginOnly)},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

// Names are compared whole and case-sensitively, so an inline =value must be cut off before the
// lookup.
const Option* FindOption(const Command& command, const std::string& name) {
    for (std::size_t i = 0; i < command.count; ++i)
        if (name == command.options[i].name) return &command.options[i];
    return nullptr;
}

// Where an option of another command belongs, for the message.
std::string OptionHome(const std::string& name) {
    // Example: --style given to info yields "apply, edit". An option no command has yields an
    // empty string, and the caller then looks for close spellings instead.
    std::string homes;
    for (const Command& command : kCommands)
        if (FindOption(command, name)) homes += std::string(homes.empty() ? "" : ", ") + command.name;
    return homes;
}

// A whole number from `low` to `high`, all of `text`.
bool WholeNumber(std::string_view text, int low, int high, int& number) {
    // An empty text fails with invalid_argument, leading spaces or a plus sign fail to parse, and
    // trailing characters such as "4x" fail the end check.
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    return failure == std::errc() && end == text.data() + text.size() && number >= low && number <= high;
}

bool CheckCount(const char* option, const std::string& value, std::string& error) {
    int count = 0;
    // kMaxThreads bounds both --threads and --jobs.
    if (WholeNumber(value, 1, kMaxThreads, count)) return true;
    error = std::string(option) + " takes a number from 1 to " + std::to_string(kMaxThreads) + ", not '" +
            value + "'";
    return false;
}

bool CheckShard(CommandLine& line, std::string& error) {
    const std::size_t slash = line.shard.find('/');
    const std::string_view text(line.shard);
    // N is parsed first because K's range, 0 to N - 1, depends on it. Example: 2/4 sets shardCount
    // 4 and shardIndex 2; 4/4 fails on the range and 2 for want of a slash.
    if (slash == std::string::npos || !WholeNumber(text.substr(slash + 1), 1, kMaxShards, line.shardCount) ||
        !WholeNumber(text.substr(0, slash), 0, line.shardCount - 1, line.shardIndex)) {
        error = "--shard takes K/N, this machine's part K from 0 to N - 1 of N parts (0/3, 1/3, 2/3), not '" +
                line.shard + "'";
        return false;
    }
    return true;
}

// The options of a batch, named for the message when one comes without -o.
std::string BatchOnlyOption(const CommandLine& line) {
    // The first batch option found, in this fixed order, is the one named; an empty result means
    // none was given.
    if (!line.from.empty()) return "--from";
    if (line.nul) return "-0";
    if (!line.name.empty()) return "--name";
    if (line.overwrite) return "--overwrite";
    if (!line.jobs.empty()) return "--jobs";
    if (!line.shard.empty()) return "--shard";
    if (line.dryRun) return "--dry-run";
    return "";
}

// The files of a batch: the pictures to shade, with the options a batch takes.
bool CheckBatch(CommandLine& line, std::vector<std::string>& files, std::string& error) {
    // Both are single-run outputs, so a batch refuses them before any other check; when both are
    // given, --record is named.
    if (!line.record.empty() || !line.saveStyle.empty()) {
        error = std::string(line.record.empty() ? "--save-style" : "--record") +
                " goes with one INPUT and OUTPUT, not with -o (save the style once with --save-style and no "
                "pictures, then give it to the batch with --style)";
        return false;
    }
    // A batch needs pictures on the command line, from --from, or both.
    if (files.empty() && line.from.empty()) {
        error = "apply -o " + line.outputFolder + " wants the pictures: INPUT... or --from LIST";
        return false;
    }
    // An empty INPUT, as from an empty quoted argument, is refused as single runs refuse an empty
    // INPUT or OUTPUT.
    for (const std::string& file : files)
        if (file.empty()) {
            error = "an INPUT name is empty";
            return false;
        }
    if (line.nul && line.from.empty()) {
        error = "-0 tells how the names in --from LIST end; it needs --from";
        return false;
    }
    // Each batch value is checked only when given; CheckPattern gets true for --selection and
    // false for --name.
    if (!line.jobs.empty() && !CheckCount("--jobs", line.jobs, error)) return false;
    if (!line.shard.empty() && !CheckShard(line, error)) return false;
    if (!line.name.empty() && !CheckPattern(line.name, "--name", false, error)) return false;
    if (!line.selection.empty() && !CheckPattern(line.selection, "--selection", true, error)) return false;
    // files is moved from here, so after a batch is accepted only line.inputs holds the pictures.
    line.inputs = std::move(files);
    return true;
}

bool CheckExpand(const std::string& value, std::string& error) {
    // "auto" is matched literally and case-sensitively; anything else must be a whole number of
    // pixels from 0 to kMaxExpand.
    if (value == "auto") return true;
    int pixels = -1;
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), pixels);
    if (failure != std::errc() || end != value.data() + value.size() || pixels < 0 || pixels > kMaxExpand) {
        error = "--expand takes auto or a number of pixels from 0 to " + std::to_string(kMaxExpand) +
                ", not '" + value + "'";
        return false;
    }
    return true;
}

}  // namespace

// Printed when no command's help applies; it lists every command with one example each.
const char* Usage() {
    return "usage: shaderhost COMMAND [OPTIONS]\n"
           "\n"
           "  apply   shade a picture with a style      shaderhost apply --style Gold in.png out.png\n"
           "  edit    tune a style in the editor        shaderhost edit in.png out.png\n"
           "  info    what the filter module declares   shaderhost info\n"
           "  about   the filter's about box            shaderhost about\n"
           "  pack    list, restore or make backup packs shaderhost pack list Summer.asz\n"
           "  keys    the style keys --set takes        shaderhost keys [WORD]\n"
           "  styles  the styles --style finds by name  shaderhost styles\n"
           "\n"
           "shaderhost COMMAND --help shows a command's options and examples.\n"
           "Exit status: 0 done, 1 the run failed, 2 the command line is wrong.\n";
}

// A name with no help text of its own falls back to the general usage.
std::string CommandHelp(const std::string& command) {
    if (command == "apply")
        return "usage: shaderhost apply [OPTIONS] INPUT OUTPUT\n"
               "       shaderhost apply [OPTIONS] -o OUTDIR [BATCH OPTIONS] INPUT...\n"
               "       shaderhost apply [OPTIONS] -o OUTDIR [BATCH OPTIONS] --from LIST\n"
               "       shaderhost apply [OPTIONS] --save-style FILE.as\n"
               "\n"
               "Shades the object in INPUT and writes the result to OUTPUT. The object is the selection\n"
               "(--selection), else the picture's transparency, else the whole picture. The style is built "
               "in\n"
               "layers: every key at its default, then --style, then --replay, then each --set in order.\n"
               "Without INPUT and OUTPUT, --save-style only writes the style.\n"
               "\n"
               "Style:\n"
               "  --style NAME|FILE.as  a style file, or a style by name (shaderhost styles; letters in any "
               "case)\n"
               "  --set KEY=VALUE       one style key (shaderhost keys); KEY may also be the style file's\n"
               "                        SECTION.Key (LIGHT.Ambient, TEXTURE.Filename); repeatable\n"
               "  --replay FILE         a style recorded with --record; keys it does not name keep their "
               "value\n"
               "  --strict              every warning is an error, and nothing is written\n"
               "Picture:\n"
               "  --selection MASK      a grey picture of INPUT's size; white is selected\n"
               "  --expand auto|N       grow the canvas so that the shadows are not cut: auto grows each "
               "side\n"
               "                        by what the shadows need past it, N is pixels on every side; the new "
               "canvas is\n"
               "                        transparent when INPUT has transparency, else the background colour\n"
               "  --background COLOR    flatten the result onto COLOR, and the colour of a grown canvas "
               "around\n"
               "                        a picture without transparency (white when not given); COLOR is a\n"
               "                        name (white, black, grey, red, ...), #rrggbb, #rgb or R,G,B\n"
               "Output:\n"
               "  --record FILE         keep the run's style as a descriptor for --replay\n"
               "  --save-style FILE.as  keep the run's style as a style file for --style and the editor\n"
               "  --timings             print the time of reading, shading and writing\n"
               "  --threads N           threads that shade and write the picture (default: the machine's\n"
               "                        cores; 1 does all on the calling thread); in a batch, the threads "
               "of\n"
               "                        all its pictures together\n"
               "  --plugin PATH         the filter module (default: shader.8bf beside shaderhost)\n"
               "Several pictures (a batch; the module is loaded once):\n"
               "  -o, --output-dir DIR  shade every INPUT into the folder DIR (made when missing)\n"
               "  --from LIST           the pictures' names from LIST, one a line (- for standard input)\n"
               "  -0, --null            the names in LIST end with NUL (find -print0), not with a newline\n"
               "  --name PATTERN        the outputs' names, {stem} and {ext} standing for the input's name\n"
               "                        without and after its last dot (default: the input's name); the\n"
               "                        extension tells the format: --name {stem}-gold.png\n"
               "                        --selection takes a pattern too, with {dir} for the input's folder:\n"
               "                        --selection {dir}/{stem}-mask.png\n"
               "  --overwrite           shade pictures whose output is there (default: skip them, so that\n"
               "                        a batch run again goes on where it stopped)\n"
               "  -j, --jobs N          pictures shaded at once (default: --threads); a picture of 2048 x\n"
               "                        2048 pixels or more is shaded alone, on all the threads\n"
               "  --shard K/N           only the pictures whose place in the sorted list is K modulo N, so\n"
               "                        that N machines share a batch (K from 0 to N - 1)\n"
               "  --dry-run             list what would be written and what skipped; shade nothing\n"
               "A batch shows a bar over the pictures on a terminal, a line for each picture that fails, "
               "and\n"
               "a summary; it goes on after a failure and ends with status 1 when any picture failed. Two\n"
               "pictures that would get one name are refused before anything is shaded. An interrupted\n"
               "batch leaves no half-written file. The outputs are the files single runs write.\n"
               "\n"
               "Reads PNG, JPEG, TIFF and BMP (16 bits a sample are reduced to 8). Writes by OUTPUT's "
               "extension\n"
               "PNG (.png), JPEG (.jpg, .jpeg), TIFF (.tif, .tiff) or BMP (.bmp); PNG and TIFF keep "
               "transparency.\n"
               "OUTPUT, --record and --save-style are checked before shading, and OUTPUT is replaced only "
               "once\n"
               "the whole picture is written.\n"
               "\n"
               "Examples:\n"
               "  shaderhost apply --style Gold in.png out.png\n"
               "  shaderhost apply --style Gold --set Height=40 --set LIGHT.Ambient=30 in.png out.png\n"
               "  shaderhost apply --style Chrome --selection mask.png photo.jpg shaded.jpg\n"
               "  shaderhost apply --style Gold --expand auto --background white logo.png logo.jpg\n"
               "  shaderhost apply --style Glass --record run.txt in.png out.png\n"
               "  shaderhost apply --replay run.txt other.png other-shaded.png\n"
               "  shaderhost apply --style Gold --set ColorH=200 --save-style BlueGold.as\n"
               "  shaderhost apply --style Wood -o out *.png\n"
               "  find . -name '*.jpg' -print0 | shaderhost apply --style Gold -o out --name {stem}-gold.png "
               "--from - -0\n"
               "  shaderhost apply --style Gold -o out --shard 2/4 --from list.txt   (the third of 4 "
               "machines)\n"
               "\n"
               "Exit status: 0 done; 1 the run failed (a file could not be read or written, the filter "
               "failed,\n"
               "a warning under --strict; in a batch, any picture); 2 the command line is wrong (an unknown "
               "option or key, a value "
               "that\n"
               "is not a number, an output format that is not written, a --set warning under --strict).\n";
    if (command == "edit")
        return "usage: shaderhost edit [--style NAME|FILE.as] [--selection MASK] [--plugin PATH] INPUT "
               "OUTPUT\n"
               "\n"
               "Opens the filter's editor dialog over INPUT, starting from the style (the editor's last "
               "style\n"
               "when --style is not given); OK writes the result to OUTPUT, Cancel writes nothing.\n"
               "\n"
               "Examples:\n"
               "  shaderhost edit photo.png shaded.png\n"
               "  shaderhost edit --style Gold --selection mask.png photo.png shaded.png\n";
    if (command == "info")
        return "usage: shaderhost info [--plugin PATH]\n"
               "\n"
               "Prints what the filter module declares to hosts: its property list (name, category, entry\n"
               "point, modes, the seven layer cases) and its scripting terminology (the 59 keys that "
               "--record\n"
               "writes and --replay reads).\n"
               "\n"
               "Examples:\n"
               "  shaderhost info\n"
               "  shaderhost info --plugin /opt/sheenova/shader.8bf\n";
    if (command == "about")
        return "usage: shaderhost about [--plugin PATH]\n"
               "\n"
               "Shows the filter's about box, as a host's About menu entry does; without a display the\n"
               "filter names itself in one line instead.\n"
               "\n"
               "Examples:\n"
               "  shaderhost about\n";
    if (command == "keys")
        return "usage: shaderhost keys [WORD]\n"
               "\n"
               "Lists every style key --set takes, one a line: name, type, range, default, its place in a\n"
               "style file and what it does. With WORD, only the keys whose name, place or meaning holds "
               "it.\n"
               "--set takes the name, the style file's SECTION.Key, or the style file's key alone where one\n"
               "section has it; letters in any case. A value outside the range is used at the nearer end,\n"
               "with a warning.\n"
               "\n"
               "Examples:\n"
               "  shaderhost keys\n"
               "  shaderhost keys shadow\n"
               "  shaderhost apply --set ambient=30 --set TEXTURE.Filename=Granite.png in.png out.png\n";
    if (command == "styles")
        return "usage: shaderhost styles [--plugin PATH]\n"
               "\n"
               "Lists the styles --style finds by name, with the file of each: your own, kept in\n"
               "$XDG_DATA_HOME/sheenova/Style (~/.local/share/sheenova/Style), and the shipped ones in the\n"
               "Style folder beside the filter module. Your style comes first when both have the name.\n"
               "\n"
               "Examples:\n"
               "  shaderhost styles\n"
               "  shaderhost apply --style gold in.png out.png\n"
               "  shaderhost apply --style Gold --set Height=40 --save-style "
               "~/.local/share/sheenova/Style/Low.as\n";
    return Usage();
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
    // argv[0] is the program, so a command needs at least two entries.
    if (argc < 2) {
        error = "no command given (apply, edit, info, about, pack, keys or styles)";
        return false;
    }
    line.command = argv[1];
    const Command* command = FindCommand(line.command);
    if (!command) {
        error = "unknown command '" + line.command + "' (apply, edit, info, about, pack, keys or styles)";
        return false;
    }
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // Short forms are rewritten only before -- and only when the command has the long form, so
        // -o after edit, or after --, stays a file name.
        if (!optionsEnded)
            for (const auto& [shortName, longName] : kShortOptions)
                if (arg == shortName && FindOption(*command, longName)) arg = longName;
        // Anything not starting with two dashes is a file, including - alone and unknown
        // single-dash forms such as -x.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            files.push_back(arg);
            continue;
        }
        // After --, every argument is a file even when it looks like an option, so file names that
        // start with dashes can be given.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --help is accepted by every command and is tested before the = split, so --help=1 is
        // reported as an unknown option.
        if (arg == "--help") {
            line.help = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // The split is at the first =, so --set=Height=40 gives option --set and value Height=40.
        if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            inlineValue = true;
        }
        const Option* option = FindOption(*command, arg);
        if (!option) {
            // An option of another command is answered with where it belongs. Only a name that no
            // command has gets a hint built from this command's option names.
            const std::string home = OptionHome(arg);
            std::string hint;
            if (home.empty()) {
                // A slip of the keyboard (--styel) is answered with the options it is nearest to.
                std::vector<std::string> names;
                for (std::size_t k = 0; k < command->count; ++k)
                    names.push_back(command->options[k].name);
                hint = DidYouMean(ClosestNames(arg, names));
            }
            error = "unknown option " + arg + " for " + line.command +
                    (home.empty() ? "" : " (it belongs to " + home + ")") + (hint.empty() ? "" : "; " + hint);
            return false;
        }
        // A flag given twice simply stays true; it is not an error.
        if (!option->takesValue) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            line.*(option->flag) = true;
            continue;
        }
        // A separately given value is the next argument whatever it looks like, so --style --set
        // takes "--set" as the style.
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            // i is advanced so that the loop does not read the value again as an option or a file.
            value = argv[++i];
        }
        // Only --set has no text slot; its values, empty ones included, keep their order in
        // settings.
        if (!option->text) {
            line.settings.push_back(value);
            continue;
        }
        std::string& slot = line.*(option->text);
        // Empty values are never stored, so a non-empty slot means the option already came before.
        if (!slot.empty()) {
            error = arg + " is given twice";
            return false;
        }
        if (value.empty()) {
            error = arg + " needs a value";
            return false;
        }
        slot = value;
    }
    // With --help nothing more is checked, so apply --help x y z still succeeds.
    if (line.help) return true;

    if (line.command == "keys") {
        if (files.size() > 1) {
            error = "keys takes at most one word to look for";
            return false;
        }
        // The word is optional; the keys listing takes it when given.
        if (!files.empty()) line.word = files[0];
        return true;
    }
    if (line.command == "info" || line.command == "about" || line.command == "styles") {
        if (!files.empty()) {
            error = line.command + " takes no file names";
            return false;
        }
        return true;
    }
    // Batch options without a batch are refused, and the message names the first one found.
    if (line.Batch()) {
        if (!CheckBatch(line, files, error)) return false;
    } else if (const std::string option = BatchOnlyOption(line); !option.empty()) {
        error = option + " goes with a batch: -o OUTDIR and the pictures";
        return false;
    }
    // Only apply may run without pictures, and only to write --save-style. In a batch this is
    // always false, because CheckBatch has already refused --save-style, even though files was
    // moved from.
    const bool styleOnly = line.command == "apply" && files.empty() && !line.saveStyle.empty();
    if (line.Batch()) {
        // The pictures and their outputs are checked when the batch is planned.
    } else if (files.size() != 2 && !styleOnly) {
        error =
            line.command + " wants INPUT and OUTPUT" +
            (files.size() > 2 && line.command == "apply" ? " (several pictures: -o OUTDIR INPUT...)" : "");
        return false;
    }
    if (!styleOnly && !line.Batch()) {
        line.input = files[0];
        line.output = files[1];
        // An empty quoted argument counts as a file in the loop, so emptiness is checked here.
        if (line.input.empty() || line.output.empty()) {
            error = "INPUT and OUTPUT must not be empty";
            return false;
        }
    }
    // These options act on a picture, so a style-only run refuses them.
    if (styleOnly && (!line.selection.empty() || !line.expand.empty() || !line.background.empty())) {
        error = "--selection, --expand and --background need INPUT and OUTPUT";
        return false;
    }
    // These values are checked last and only for their form: the parsed colour is discarded, and
    // --background keeps its text.
    if (!line.expand.empty() && !CheckExpand(line.expand, error)) return false;
    if (!line.threads.empty() && !CheckCount("--threads", line.threads, error)) return false;
    if (!line.background.empty()) {
        Colour colour;
        if (!ParseColour(line.background, colour, error)) return false;
    }
    return true;
}

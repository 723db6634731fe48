// The command line of shaderhost end to end: each case is the arguments, the exit status, a fragment of
// what it prints, and whether the output picture is there afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include "filter/style_fields.h"
#include "host/shaderhost_fixture.h"

namespace {

using namespace shaderhost_test;

// What a case expects of files afterwards. Written: the case's {out.EXT} file exists and is not
// empty. None: that file cannot be opened, so the run made nothing there. Kept: keep.png still
// holds exactly "keep me", so a run that failed left an existing output untouched.
enum class Output { Written, None, Kept };

// One row of the table. The loop turns its arguments into a real command line by replacing
// placeholders, runs the program once, then checks the exit status, the printed fragment and the
// output file against the row.
struct Case {
    // Passed to SCOPED_TRACE, so each failing expectation names the row it came from.
    const char* what;
    // The loop also replaces {keep} with the path of keep.png. Only the first {out.EXT} is
    // replaced, with out<index><.EXT> in the fixture's folder, so no two rows share an output.
    std::string arguments;  // {in}, {rgb}, {dir}, {bin}; {out.EXT} is this case's output picture
    // The exit status the row expects. The table uses 0 for done, 1 for a run that failed and 2
    // for a command line or value that is refused.
    int status;
    // Searched for in stderr and stdout joined, after {texture}, {dir} and {bin} are replaced. An
    // empty fragment demands an empty stderr and leaves stdout unchecked.
    std::string fragment;  // in what the run prints (stderr, then stdout); "" for nothing on stderr
    Output output;
};

// Replaces every occurrence, not only the first. Each search resumes after the inserted text, so
// text that itself contains `from` is not scanned again and cannot loop. For example,
// Replace("a{x}b{x}", "{x}", "Q") gives "aQbQ".
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    // The text was taken by value, so the caller's string is unchanged and the result is a new
    // one.
    return text;
}

// Fixture for every test below. It adds, to the base fixture's folder dir, the pictures, style
// files, descriptors, links and pipe that the cases name. Several cases pass bare names such as
// partial.txt, which resolve inside dir.
class CommandLine : public ShaderHost {
  protected:
    // Each file here stands for one kind of input that a row of the table reaches: a good picture,
    // a broken one, a pipe, a link and so on.
    void SetUp() override {
        // A 32 x 32 picture with transparency (the last argument). The JPEG and BMP warnings are
        // about this one, and the selection row reports its size as 32 x 32.
        WriteSquare(dir + "/in.png", 32, 8, true);
        // The same square without transparency, so writing it as JPEG gives no warning.
        WriteSquare(dir + "/rgb.png", 32, 8, false);
        // An 8 x 8 picture, used as a selection whose size differs from in.png.
        WriteSquare(dir + "/small.png", 8, 2, false);
        // tex is a real folder. It holds a texture found from the current folder, and it is also
        // the target of the row where the output is a folder.
        mkdir((dir + "/tex").c_str(), 0755);
        WriteSquare(dir + "/tex/stripes.png", 16, 4, false);
        // Not a picture at all. Kept rows check that it still reads "keep me". It also serves as a
        // file where a folder is wanted, and later as a --save-style target.
        WriteFile(dir + "/keep.png", "keep me");
        // Named .png but unreadable, for the row about an input the image library cannot read.
        WriteFile(dir + "/bad.png", "not a picture");
        // Given as PathForeGround, so the run only warns that the environment picture cannot be
        // read.
        WriteFile(dir + "/notapicture.png", "not a picture either");
        // Each line gives one warning row: a misspelt key (Heigth), a value that is not a number
        // (tall), a value out of range (Length=500) and a key with no value (Ambient). The CR LF
        // line ends match the style files this test writes elsewhere.
        WriteFile(dir + "/bad.as",
                  "[MODEL]\r\nHeigth=40\r\nHeight=tall\r\nLength=500\r\n[LIGHT]\r\nAmbient=\r\n");
        // Has none of the sections, so it is reported as not a style file.
        WriteFile(dir + "/notstyle.as", "colour: gold\nshine: high\n");
        // Names a texture that is in neither folder, for the row about a missing texture named by
        // a style file.
        WriteFile(dir + "/lost.as", "[TEXTURE]\r\nFilename=\"Lost.png\"\r\nBump=20\r\n");
        // A descriptor: a '#' comment line, then lines of KEY TYPE VALUE. The replay test below
        // expects it to render like --set Height=40 --set ShadowDist=30.
        WriteFile(dir + "/partial.txt", "# two keys only\npMhe long 40\npLsd long 30\n");
        // The second key is not a style key, so it is left out with a warning.
        WriteFile(dir + "/odd.txt", "pMhe long 40\nzzzz long 1\n");
        WriteFile(dir + "/broken.txt", "pMhe long 40\nnot a line\n");
        // Cut inside "pMle long 100".
        WriteFile(dir + "/cut.txt", "pMhe long 40\npMle long 10");
        // Made read-only next. The last check of the table test makes sure the refused
        // --save-style left its contents as they were.
        WriteFile(dir + "/readonly.as", "[MODEL]\r\nHeight=40\r\n");
        chmod((dir + "/readonly.as").c_str(), 0444);
        // A named pipe with no reader. It is an input, a texture, a replay and a style target in
        // the table, and a pipe that is read in the second test.
        mkfifo((dir + "/fifo").c_str(), 0600);
        // A link to a device. Saving a style through it must succeed, and the link itself must
        // still be there after the loop.
        symlink("/dev/zero", (dir + "/zero.as").c_str());
        // A relative link to in.png. The program must see that an output written here is the
        // input.
        symlink("in.png", (dir + "/in-link.png").c_str());
    }
};

// All rows run in order in one shared folder. Each Kept row needs keep.png to still hold "keep
// me", so no earlier row may write it. The temporary-file check after the loop sees what every run
// left behind.
TEST_F(CommandLine, EveryCaseEndsAsTheTableSays) {
    // kBin is where the built program lives. Its Texture folder is where a texture is looked for
    // after the current folder.
    const std::string bin = kBin;
    const std::string texture = bin + "/Texture";
    // The long-name rows work by byte counts: 251 letters plus ".png" is 255 bytes, the most a
    // name may be, and 252 letters makes the 256 bytes the message reports. The 255-byte output
    // row has no {out} placeholder, so its Output::None checks nothing.
    const Case cases[] = {
        // Keys: names, style-file names, letters in any case, suggestions.
        {"field name", "apply --set Height=40 {in} {out.png}", 0, "", Output::Written},
        {"style-file names and any case",
         "apply --set LIGHT.Ambient=30 --set ambient=30 --set colorr=10 "
         "--set texture.filename= {in} {out.png}",
         0, "", Output::Written},
        {"unknown key gets the closest name", "apply --set Hieght=40 {in} {out.png}", 2,
         "unknown style key 'Hieght': did you mean Height?", Output::None},
        {"unknown key gets several close names", "apply --set shadow=1 {in} {out.png}", 2,
         "did you mean ShadowEnableMain, ShadowEnableSub or ShadowDist?", Output::None},
        {"unknown key far from every name", "apply --set Frobnicate=1 {in} {keep}", 2,
         "unknown style key 'Frobnicate' (shaderhost keys lists them)", Output::Kept},
        {"style-file key of two sections", "apply --set Scale=3 {in} {out.png}", 2,
         "'Scale' is a key of 2 sections: TEXTURE.Scale (TextureScale) or FOREGROUND.Scale (ForeGroundScale)",
         Output::None},
        {"value that is not a number", "apply --set Height=tall {in} {keep}", 2,
         "'tall' is not a whole number for Height (1..100)", Output::Kept},
        {"--set without a value", "apply --set Height {in} {out.png}", 2,
         "--set wants KEY=VALUE, not 'Height'", Output::None},

        // Values outside their ranges, and --strict.
        {"value above its range", "apply --set Height=150 {in} {out.png}", 0,
         "warning: Height=150 is outside 1..100; 100 is used", Output::Written},
        {"value below its range, by its file name", "apply --set LIGHT.AngleV2=-5 {in} {out.png}", 0,
         "warning: LIGHT.AngleV2=-5 is outside 0..90; 0 is used", Output::Written},
        {"value out of range under --strict", "apply --strict --set Height=150 {in} {out.png}", 2,
         "error: Height=150 is outside 1..100 (--strict)", Output::None},

        // Style files and style names.
        {"style by name in any case", "apply --style gold {in} {out.png}", 0, "", Output::Written},
        {"style by file name", "apply --style Gold.as {in} {out.png}", 0, "", Output::Written},
        {"style that is nowhere", "apply --style Gol {in} {out.png}", 1,
         "no style 'Gol': looked at ./Gol, ./Gol.as, {dir}/root/.local/share/sheenova/Style/Gol.as, "
         "{bin}/Style/Gol.as; did you mean Gold",
         Output::None},
        {"style file with unknown keys and bad values", "apply --style bad.as {in} {out.png}", 0,
         "warning: bad.as: [MODEL] Heigth is not a key of style files (did you mean Height?); it is left out",
         Output::Written},
        {"style file value that is not a number", "apply --style bad.as {in} {out.png}", 0,
         "warning: bad.as: [MODEL] Height=tall is not a whole number; 1 is used", Output::Written},
        {"style file value without a value", "apply --style bad.as {in} {out.png}", 0,
         "warning: bad.as: [LIGHT] Ambient has no value; the default 10 is used", Output::Written},
        {"style file value out of range", "apply --style bad.as {in} {out.png}", 0,
         "warning: bad.as: [MODEL] Length=500 is outside 0..100; 100 is used", Output::Written},
        {"style file problems under --strict", "apply --strict --style bad.as {in} {out.png}", 1,
         "--strict: stopped before shading for the errors above; nothing is written", Output::None},
        {"file that is not a style file", "apply --style notstyle.as {in} {out.png}", 0,
         "warning: notstyle.as is not a style file: it has none of the sections", Output::Written},

        // Textures and environment pictures.
        {"texture missing, given on the command line", "apply --set PathTexture=Nowhere.png {in} {out.png}",
         0,
         "warning: the texture 'Nowhere.png' (from --set PathTexture) is not found: looked at "
         "{dir}/Nowhere.png, "
         "{texture}/Nowhere.png; the object is shaded without it",
         Output::Written},
        {"texture missing, named by a style file", "apply --style lost.as {in} {out.png}", 0,
         "warning: the texture 'Lost.png' (from lost.as) is not found: looked at {texture}/Lost.png",
         Output::Written},
        {"environment picture that is not a picture",
         "apply --set PathForeGround={dir}/notapicture.png "
         "{in} {out.png}",
         0,
         "warning: the environment picture {dir}/notapicture.png (from --set PathForeGround) cannot be read: "
         "it "
         "is not a picture the image library reads",
         Output::Written},
        {"texture from the current folder",
         "apply --set PathTexture=tex/stripes.png --set TextureBump=30 "
         "{in} {out.png}",
         0, "", Output::Written},
        {"texture missing under --strict", "apply --strict --set PathTexture=Nowhere.png {in} {out.png}", 2,
         "error: the texture 'Nowhere.png' (from --set PathTexture) is not found", Output::None},

        // Targets, checked before shading.
        {"output folder missing", "apply {in} {dir}/no/such/folder/out.png", 1,
         "cannot write {dir}/no/such/folder/out.png: the folder {dir}/no/such/folder does not exist",
         Output::None},
        {"output folder that is a file", "apply {in} {dir}/keep.png/out.png", 1,
         "cannot write {dir}/keep.png/out.png: {dir}/keep.png is not a folder", Output::None},
        {"output that is a folder", "apply {in} {dir}/tex", 1, "cannot write {dir}/tex: it is a folder",
         Output::None},
        {"output format not written", "apply {in} {out.gif}", 2,
         ".gif is not a format shaderhost writes (it writes PNG (.png), JPEG (.jpg, .jpeg), TIFF (.tif, "
         ".tiff) "
         "and BMP (.bmp))",
         Output::None},
        {"record target checked before shading", "apply --record {dir}/none/run.txt {in} {out.png}", 1,
         "cannot write {dir}/none/run.txt: the folder {dir}/none does not exist", Output::None},
        {"style target checked before shading", "apply --save-style {dir}/none/my.as {in} {out.png}", 1,
         "cannot write {dir}/none/my.as: the folder {dir}/none does not exist", Output::None},
        {"style target that is read-only", "apply --save-style {dir}/readonly.as {in} {out.png}", 1,
         "cannot write {dir}/readonly.as: the file is read-only", Output::None},
        {"output name as long as a name may be", "apply {in} {dir}/" + std::string(251, 'n') + ".png", 0, "",
         Output::None},
        {"record name as long as a name may be",
         "apply --record {dir}/" + std::string(251, 'r') + ".txt {in} {out.png}", 0, "", Output::Written},
        {"output name longer than the folder takes", "apply {in} {dir}/" + std::string(252, 'n') + ".png", 1,
         "cannot write {dir}/" + std::string(252, 'n') +
             ".png: the name is 256 bytes long, the folder takes at most 255",
         Output::None},

        // Targets that are the same file as each other or as an input.
        {"record naming the output", "apply --record {keep} {in} {keep}", 2,
         "cannot write {dir}/keep.png (--record): it is the same file as {dir}/keep.png (the output)",
         Output::Kept},
        {"record naming the input", "apply --record {in} {in} {out.png}", 2,
         "cannot write {dir}/in.png (--record): it is the same file as {dir}/in.png (the input)",
         Output::None},
        {"output reaching the input through a link", "apply {in} {dir}/in-link.png", 2,
         "cannot write {dir}/in-link.png (the output): it is the same file as {dir}/in.png (the input)",
         Output::None},
        {"style and record naming one new file",
         "apply --record {dir}/r.txt --save-style {dir}/r.txt {in} {out.png}", 2,
         "cannot write {dir}/r.txt (--save-style): it is the same file as {dir}/r.txt (--record)",
         Output::None},

        // Pipes and devices are never waited on, read without end or replaced.
        {"input that is a pipe", "apply {dir}/fifo {keep}", 1,
         "cannot read {dir}/fifo: it is a pipe, not a file", Output::Kept},
        {"input that is a device", "apply /dev/zero {keep}", 1,
         "cannot read /dev/zero: it is a device, not a file", Output::Kept},
        {"texture that is a pipe", "apply --set PathTexture={dir}/fifo {in} {out.png}", 0,
         "warning: the texture {dir}/fifo (from --set PathTexture) cannot be read: it is a pipe, not a file",
         Output::Written},
        {"replay from a pipe", "apply --replay {dir}/fifo {in} {out.png}", 1,
         "cannot read {dir}/fifo: it is a pipe, not a file", Output::None},
        {"style into a pipe nobody reads", "apply --save-style {dir}/fifo {in} {out.png}", 1,
         "cannot write {dir}/fifo: nothing reads from the pipe", Output::Written},
        {"style through a link to a device", "apply --save-style {dir}/zero.as {in} {out.png}", 0, "",
         Output::Written},

        // Transparency into formats without it.
        {"transparency to JPEG", "apply {in} {out.jpg}", 0,
         "warning: {dir}/in.png has transparency, which JPEG cannot keep (--background COLOR lays the result "
         "on a "
         "colour); the transparent parts of",
         Output::Written},
        {"transparency to BMP", "apply {in} {out.bmp}", 0, "which BMP cannot keep", Output::Written},
        {"transparency to JPEG on a background", "apply --background white {in} {out.jpg}", 0, "",
         Output::Written},
        {"transparency to JPEG under --strict", "apply --strict {in} {out.jpg}", 1,
         "error: {dir}/in.png has transparency, which JPEG cannot keep", Output::None},
        {"no transparency to JPEG", "apply {rgb} {out.jpg}", 0, "", Output::Written},
        {"transparency to TIFF", "apply {in} {out.tif}", 0, "", Output::Written},
        {"background that is not a colour", "apply --background mauve {in} {out.png}", 2,
         "--background takes a colour name", Output::None},
        {"background as numbers", "apply --background 10,20,30 {in} {out.png}", 0, "", Output::Written},
        {"expand by a number", "apply --expand 4 {in} {out.png}", 0, "", Output::Written},
        {"one thread", "apply --threads 1 {in} {out.png}", 0, "", Output::Written},
        {"threads out of range", "apply --threads 0 {in} {out.png}", 2,
         "--threads takes a number from 1 to 256, not '0'", Output::None},
        {"expand that is not a number", "apply --expand lots {in} {out.png}", 2,
         "--expand takes auto or a number of pixels from 0 to 10000, not 'lots'", Output::None},

        // Replay.
        {"partial replay", "apply --replay partial.txt {in} {out.png}", 0, "", Output::Written},
        {"replay with a key that is not a style key", "apply --replay odd.txt {in} {out.png}", 0,
         "warning: odd.txt: 'zzzz' is not a style key; it is left out", Output::Written},
        {"replay that is not a descriptor", "apply --replay broken.txt {in} {out.png}", 1,
         "broken.txt: line 2: expected KEY TYPE VALUE", Output::None},
        {"replay cut short", "apply --replay cut.txt {in} {out.png}", 1,
         "cut.txt: line 2: the file ends inside this line (it was cut short)", Output::None},
        {"replay with a style and a --set",
         "apply --style Gold --replay partial.txt --set Height=20 {in} "
         "{out.png}",
         0, "", Output::Written},

        // The command line itself.
        {"unknown option", "apply --frobnicate {in} {keep}", 2, "unknown option --frobnicate for apply",
         Output::Kept},
        {"misspelt option", "apply --styel Gold {in} {keep}", 2,
         "unknown option --styel for apply; did you mean --style?", Output::Kept},
        {"option of another command", "info --style Gold", 2,
         "unknown option --style for info (it belongs to apply, edit)", Output::None},
        {"option without its value", "apply {in} {out.png} --style", 2, "--style needs a value",
         Output::None},
        {"option given twice", "apply --style Gold --style Wood {in} {out.png}", 2, "--style is given twice",
         Output::None},
        {"missing OUTPUT", "apply {in}", 2, "apply wants INPUT and OUTPUT", Output::None},
        {"unknown command", "shade {in} {out.png}", 2, "unknown command 'shade'", Output::None},
        {"no command", "", 2, "no command given", Output::None},

        // Runs that fail.
        {"missing input", "apply {dir}/none.png {keep}", 1, "cannot read {dir}/none.png: no such file",
         Output::Kept},
        {"unreadable input", "apply {dir}/bad.png {keep}", 1,
         "cannot read {dir}/bad.png: not a picture the image library can read", Output::Kept},
        {"missing plug-in", "apply --plugin {dir}/none.8bf {in} {keep}", 1, "none.8bf", Output::Kept},
        {"selection of another size", "apply --selection {dir}/small.png {in} {keep}", 1,
         "the selection {dir}/small.png is 8 x 8, not the size of the input (32 x 32)", Output::Kept},
        {"edit without a display", "edit {in} {keep}", 1, "edit needs a display", Output::Kept},

        // Help and listings.
        {"usage", "--help", 0, "shaderhost COMMAND --help shows a command's options and examples",
         Output::None},
        {"usage names the help page", "--help", 0, "and its --set key: {bin}/Shader.html\n", Output::None},
        {"apply --help", "apply --help", 0, "  shaderhost apply --style Gold --set Height=40", Output::None},
        {"edit --help", "edit --help", 0, "Opens the filter's editor dialog over INPUT", Output::None},
        {"info --help", "info --help", 0, "usage: shaderhost info [--plugin PATH]", Output::None},
        {"keys --help", "keys --help", 0, "usage: shaderhost keys [WORD]", Output::None},
        {"styles --help", "styles --help", 0, "usage: shaderhost styles [--plugin PATH]", Output::None},
        {"help COMMAND", "help apply", 0, "Exit status: 0 done; 1 the run failed", Output::None},
        {"keys", "keys", 0, "Height              integer  1..100            100      [MODEL] Height",
         Output::None},
        {"keys with a word", "keys ambient", 0,
         "Light0              integer  0..100            10       "
         "[LIGHT] Ambient",
         Output::None},
        {"keys with a word nothing has", "keys zebra", 1, "no style key has 'zebra'", Output::None},
        {"styles", "styles", 0,
         "shipped  Polished yellow gold with a warm reflection, a soft edge and a drop shadow\n"
         "                        {bin}/Style/Gold.as",
         Output::None},
    };

    // Counts every row, not only rows with an output, so out<index> follows the row's place in the
    // table. For example, the first row writes out0.png.
    int index = 0;
    for (const Case& c : cases) {
        // Adds the row's description to every failure reported in this pass of the loop.
        SCOPED_TRACE(c.what);
        // {in}, {rgb} and {keep} are replaced before the output placeholder, and {dir} after it.
        // The order does not matter, since the output path is already a whole path.
        std::string arguments = Replace(c.arguments, "{in}", dir + "/in.png");
        arguments = Replace(arguments, "{rgb}", dir + "/rgb.png");
        arguments = Replace(arguments, "{keep}", dir + "/keep.png");
        std::string output;
        // at points at "{" and at + 4 at the ".". For "{out.png}", end is at + 8, the extension is
        // substr(at + 4, 4) = ".png", and the 9 characters from at to end are replaced by dir +
        // "/out3.png" when index is 3.
        if (const std::size_t at = arguments.find("{out."); at != std::string::npos) {
            const std::size_t end = arguments.find('}', at);
            output = dir + "/out" + std::to_string(index) + arguments.substr(at + 4, end - at - 4);
            arguments.replace(at, end + 1 - at, output);
        }
        // {bin} only comes up in the rows about style folders and help. The arguments never use
        // {texture}.
        arguments = Replace(Replace(arguments, "{dir}", dir), "{bin}", bin);
        // Incremented after the output name is built, so the first row gets index 0.
        ++index;

        // Outcome holds the exit status and what the run printed on stderr and stdout. The
        // expectations below read these.
        const Outcome o = Run(arguments);
        // On a wrong status the failure shows the full command line and stderr, enough to rerun it
        // by hand.
        EXPECT_EQ(o.status, c.status) << arguments << "\n" << o.err;
        // {texture} is replaced first, with bin + "/Texture". That path contains no other
        // placeholder, so the replacements that follow leave it alone.
        std::string fragment =
            Replace(Replace(Replace(c.fragment, "{texture}", texture), "{dir}", dir), "{bin}", bin);
        // An empty fragment means a clean run: not even a warning may reach stderr.
        if (fragment.empty())
            EXPECT_EQ(o.err, "") << arguments;
        else
            EXPECT_NE((o.err + o.out).find(fragment), std::string::npos) << arguments << "\n"
                                                                         << o.err << o.out;
        // A failure is one line unless --strict lists every problem.
        if (c.status != 0 && arguments.find("--strict") == std::string::npos) {
            // rfind(prefix, 0) can only match at position 0, so this is a starts-with test: every
            // refusal begins with the program's name and a colon.
            EXPECT_EQ(o.err.rfind("shaderhost: ", 0), 0u) << o.err;
            // Exactly one newline, so the refusal is a single line. --strict rows are left out
            // because they may list several problems.
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        }
        switch (c.output) {
            case Output::Written:
                // A Written row needs a non-empty file at the output path the loop built.
                EXPECT_NE(ReadFile(output).size(), 0u) << output;
                break;
            case Output::None:
                // Rows without an {out} placeholder have an empty output, so there is no file to
                // look for.
                if (!output.empty()) {
                    // The file must not be openable, so the run did not leave a partial picture
                    // behind.
                    EXPECT_FALSE(std::ifstream(output).good()) << output;
                }
                break;
            case Output::Kept:
                // keep.png is the shared file every Kept row names, so each such row checks it
                // again.
                EXPECT_EQ(ReadFile(dir + "/keep.png"), "keep me");
                break;
        }
    }
    // No temporary file is left behind.
    EXPECT_EQ(
        std::system(("test -z \"$(ls -A '" + dir + "' | grep -e '^\\.~' -e '^\\.sheenova-')\"").c_str()), 0);
    // Checked once, after all rows, because several rows write through or refuse these files.
    struct stat st;
    // lstat, not stat, so the check sees the link itself and not /dev/zero. The style saved
    // through zero.as must not have replaced the link with a file.
    EXPECT_TRUE(lstat((dir + "/zero.as").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the link is kept";
    // The refused --save-style onto the read-only file must have left its bytes unchanged.
    EXPECT_EQ(ReadFile(dir + "/readonly.as"), "[MODEL]\r\nHeight=40\r\n");
}

// Returns the permission bits plus setuid, setgid and sticky (07777) of the file the path leads
// to, following links. It gives 0 when stat fails, which cannot be told apart from a real mode of
// 0.
mode_t Mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// lstat does not follow the last link, so this is true only for the link itself, not for its
// target.
bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Each target here is a link into real/. Writing must go through the link into its target, leaving
// the link, the target's mode and any read-only mark in place.
TEST_F(CommandLine, WrittenFilesKeepTheirLinksModesAndReadOnlyMarks) {
    const std::string in = dir + "/in.png";
    // Each target a link to a file of mode 0600 elsewhere: the link stays, the file is written and keeps
    // its mode.
    mkdir((dir + "/real").c_str(), 0755);
    // Each real file starts as "old" with mode 0600, so a rewrite that created a new file with
    // default permissions, or replaced the link, would show up.
    for (const char* name : {"out.png", "run.txt", "my.as"}) {
        WriteFile(dir + "/real/" + name, "old");
        chmod((dir + "/real/" + name).c_str(), 0600);
        // Relative link targets, resolved against dir, where the links live.
        symlink(("real/" + std::string(name)).c_str(), (dir + "/" + name).c_str());
    }
    // The bare names resolve in dir, so all three targets are the links made above.
    Outcome o = Run("apply --record run.txt --save-style my.as " + in + " out.png");
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* name : {"out.png", "run.txt", "my.as"}) {
        SCOPED_TRACE(name);
        // The link itself is still there, not a plain file.
        EXPECT_TRUE(IsLink(dir + "/" + name));
        // The target keeps mode 0600.
        EXPECT_EQ(Mode(dir + "/real/" + name), 0600u);
        // The content changed, so the write went through the link and was not skipped.
        EXPECT_NE(ReadFile(dir + "/real/" + name), "old");
    }
    // The corner of in.png is transparent, and the PNG keeps that: alpha 0 at (0, 0).
    EXPECT_EQ(PixelAt(dir + "/real/out.png", 0, 0)[3], 0);
    // The record begins with its header comment line.
    EXPECT_EQ(ReadFile(dir + "/real/run.txt").rfind("# shaderhost descriptor", 0), 0u);

    // A read-only picture is refused before shading, by the superuser too.
    chmod((dir + "/real/out.png").c_str(), 0444);
    // Saved so the check below can prove the refused run changed nothing.
    const std::string before = ReadFile(dir + "/real/out.png");
    // Height=50 differs from the first run, so any write that got through would change the
    // picture.
    o = Run("apply --set Height=50 " + in + " out.png");
    // Status 1, not 2: the target is refused when checked, not as a command-line error.
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot write out.png: the file is read-only"), std::string::npos) << o.err;
    EXPECT_EQ(ReadFile(dir + "/real/out.png"), before);

    // A style saved over a picture makes a style file of it whole; over a style file it keeps the
    // file's other lines.
    WriteFile(dir + "/style.as", "[NOTES]\r\nWho=me\r\n[MODEL]\r\nHeight=7\r\n");
    // keep.png holds "keep me", not a style file. The saved style replaces it whole and begins
    // with [SYSTEM]. style.as is read here only as the base style.
    o = Run("apply --save-style keep.png --set Height=40 --style style.as " + in + " out2.png");
    ASSERT_EQ(o.status, 0) << o.err;
    // Saving onto an existing style file updates its keys in place. Height=7 becomes 40, and the
    // [NOTES] section stays first.
    o = Run("apply --save-style style.as --set Height=40 " + in + " out3.png");
    ASSERT_EQ(o.status, 0) << o.err;
    // Both files must have lost "keep me" and hold Height=40 with the CR LF line ends of style
    // files.
    for (const char* name : {"keep.png", "style.as"}) {
        const std::string text = ReadFile(dir + "/" + name);
        EXPECT_EQ(text.find("keep me"), std::string::npos) << name;
        EXPECT_NE(text.find("\r\nHeight=40\r\n"), std::string::npos) << name << "\n" << text;
    }
    // A style written from nothing starts with its [SYSTEM] section.
    EXPECT_EQ(ReadFile(dir + "/keep.png").rfind("[SYSTEM]", 0), 0u);
    // The section that is not a style section, and its line, are kept at the top.
    EXPECT_EQ(ReadFile(dir + "/style.as").rfind("[NOTES]\r\nWho=me\r\n", 0), 0u);

    // A pipe that is read takes the record as a stream and stays a pipe.
    const int reader = open((dir + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);
    // The reader is opened with O_NONBLOCK, so open returns without waiting for a writer. Because
    // the pipe now has a reader, the program can write to it, unlike the table row where nothing
    // reads the pipe.
    ASSERT_GE(reader, 0);
    o = Run("apply --record fifo " + in + " out4.png");
    EXPECT_EQ(o.status, 0) << o.err;
    // After the run has ended, one non-blocking read takes up to 65536 bytes of what the run left
    // in the pipe.
    std::string streamed(65536, '\0');
    const ssize_t got = read(reader, streamed.data(), streamed.size());
    close(reader);
    // More than zero bytes: something was streamed and not just opened.
    ASSERT_GT(got, 0);
    streamed.resize(std::size_t(got));
    // The streamed record must equal, byte for byte, the record the first run wrote through the
    // link. Both runs shaded in.png with the default style.
    EXPECT_EQ(streamed, ReadFile(dir + "/real/run.txt"));
    struct stat st;
    // The pipe is still a FIFO, so it was written as a stream and not replaced by a file.
    EXPECT_TRUE(stat((dir + "/fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST_F(CommandLine, AFullDiskIsToldAsSuch) {
    // Mounting a filesystem needs root, so without it the test is skipped rather than failed.
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs the superuser";
    // A picture of noise, which no format packs into the one page the disk holds.
    IMAGE noise;
    // A 256 x 256 picture with 24 bits a pixel, 196608 bytes before packing, far more than the 4
    // KiB disk.
    noise.Create(256, 256, 24);
    // A fixed seed makes the noise the same on every run.
    uint32_t seed = 1;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 3; ++c) {
                // A multiply-add step on an unsigned 32-bit value. Overflow wraps, as unsigned
                // arithmetic does.
                seed = seed * 1103515245u + 12345u;
                // Uses the top 8 bits of the seed, which vary more than the low ones in such a
                // step.
                noise.Pixel(y, x)[c] = uint8_t(seed >> 24);
            }
    // The helper returns 1 on success. The picture is written with the program's own saver from
    // kBin.
    ASSERT_EQ(SavePictureFile(kBin, dir + "/noise.png", noise, nullptr, 0, 0), 1);
    mkdir((dir + "/small").c_str(), 0755);
    // unshare -m gives the shell its own mount namespace, so the 4 KiB tmpfs on small is seen only
    // there and goes away with it. A failed mount exits 77 to mark a skip. stderr goes to dir/err,
    // and the environment variable points the program's root at dir/root.
    const std::string command =
        "cd '" + dir + "' && unshare -m sh -c 'mount -t tmpfs -o size=4k none small || exit 77; " +
        "SHEENOVA_ROOT=root " + kBin + "/shaderhost apply noise.png small/out.png' 2>err";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status. Only a normal exit has an exit code, and anything else
    // becomes -1.
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (status == 77) GTEST_SKIP() << "no small disk could be mounted here";
    EXPECT_EQ(status, 1);
    // The whole of stderr is one line that names the disk as full, not a generic write error.
    EXPECT_EQ(ReadFile(dir + "/err"), "shaderhost: cannot write small/out.png: the disk is full\n");
}

// Dark, visible pixels of a picture beyond column `right` or row `bottom` (from the top).
int DarkPixelsBeyond(const ShaderHost::Picture& picture, int right, int bottom, bool onWhite) {
    // Counts pixels outside the rectangle of columns 0..right-1 and rows 0..bottom-1. On white, a
    // pixel is dark when all three channels are below 200. Otherwise it must have alpha of at
    // least 32 and red below 80. For a 100 x 100 picture with right = bottom = 64, 10000 - 4096 =
    // 5904 pixels are looked at.
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Pixels inside the old picture's area are skipped; only the margin beyond it counts.
            if (x < right && y < bottom) continue;
            const auto p = picture.At(x, y);
            const bool dark = onWhite ? p[0] < 200 && p[1] < 200 && p[2] < 200 : p[3] >= 32 && p[0] < 80;
            count += dark ? 1 : 0;
        }
    return count;
}

// A shadow that falls outside the picture is cut off unless --expand auto grows the canvas. The
// growth must be only toward the shadow, and the object must not move or change size.
TEST_F(CommandLine, ExpandKeepsTheShadowThatThePlainRunCuts) {
    // The object touches the right and the bottom edge; the primary light from the upper left casts its
    // shadow down and to the right, out of the picture.
    const std::string in = dir + "/edge.png", plain = dir + "/plain.png", grown = dir + "/grown.png";
    // A 64 x 64 picture with an opaque square from (24, 24) to (64, 64) and transparency
    // elsewhere. The object is 40 pixels wide and touches the right and bottom edges.
    WriteRectangle(in, 64, 64, 24, 24, 64, 64, true);
    // Only the primary light casts a shadow (ShadowEnableSub=0), at distance 40, so the margin
    // depends on that one shadow.
    const std::string style = "--set ShadowDist=40 --set ShadowDif=3 --set ShadowEnableSub=0 ";
    // The plain run is the baseline: same style, no --expand.
    Outcome o = Run("apply " + style + in + " " + plain);
    ASSERT_EQ(o.status, 0) << o.err;
    // The record is written alongside, to check which style the grown run keeps.
    o = Run("apply --expand auto --record grown.txt " + style + in + " " + grown);
    ASSERT_EQ(o.status, 0) << o.err;
    // The record keeps the style as given, though the grown canvas was measured against the old one.
    EXPECT_NE(ReadFile(dir + "/grown.txt").find("\npSms long 0\npSfs long 1000\n"), std::string::npos);

    // a is the plain result and b the grown one.
    Picture a, b;
    Load(plain, a);
    Load(grown, b);
    // Without --expand the canvas stays 64 x 64.
    EXPECT_EQ(a.width, 64);
    EXPECT_EQ(a.height, 64);
    ASSERT_GT(b.width, 64);
    ASSERT_GT(b.height, 64);
    // The margin goes where the shadow falls: more on the right than on the left.
    int objectLeft = -1, objectRight = -1, objectBottom = -1;
    // Scans row height/2 for columns where both that row and the next are fully opaque. The first
    // such column is objectLeft, and objectRight is one past the last.
    for (int x = 0; x < b.width; ++x)
        if (b.At(x, b.height / 2).at(3) == 255 && b.At(x, b.height / 2 + 1).at(3) == 255) {
            if (objectLeft < 0) objectLeft = x;
            objectRight = x + 1;
        }
    // In the object's middle column, objectBottom is one past the lowest fully opaque row.
    for (int y = 0; y < b.height; ++y)
        if (b.At((objectLeft + objectRight) / 2, y).at(3) == 255) objectBottom = y + 1;
    // 40 is the square's width: 64 - 24.
    EXPECT_EQ(objectRight - objectLeft, 40) << "the object keeps its size";
    // The margin goes only where the shadow passes an edge: the 24 empty pixels left of and above the
    // object hold what the shadow needs there, so no strip is added on those sides.
    EXPECT_EQ(objectLeft, 24) << "a strip was added on the left";
    // The object's top-left corner is still at (24, 24), so nothing was added above it.
    EXPECT_EQ(b.At(objectLeft, 24).at(3), 255) << "a strip was added at the top";
    // The canvas still grew, on the right.
    EXPECT_GT(b.width, 64);

    // An object far from every edge keeps the canvas as it is.
    const std::string middle = dir + "/middle.png", kept = dir + "/kept.png";
    // A 96 x 96 picture with the square from (40, 40) to (56, 56). Its shadow fits inside, so the
    // canvas must not grow.
    WriteRectangle(middle, 96, 96, 40, 40, 56, 56, true);
    o = Run("apply --expand auto " + style + middle + " " + kept);
    ASSERT_EQ(o.status, 0) << o.err;
    Picture k;
    Load(kept, k);
    EXPECT_EQ(k.width, 96);
    EXPECT_EQ(k.height, 96);

    // Beyond the old right and bottom edges the grown canvas holds the shadow the plain run cut.
    EXPECT_GT(DarkPixelsBeyond(b, objectRight, objectBottom, false), 200);

    // A picture without transparency grows with the background colour, and the shadow falls on it.
    const std::string rgb = dir + "/edge-rgb.png", onWhite = dir + "/on-white.png";
    // The same object without transparency. The whole picture counts as object, so its reach
    // starts at the picture's edges.
    WriteRectangle(rgb, 64, 64, 24, 24, 64, 64, false);
    // --background white fills the added canvas, since there is no transparency to leave it empty.
    o = Run("apply --expand auto --background white " + style + rgb + " " + onWhite);
    ASSERT_EQ(o.status, 0) << o.err;
    Picture c;
    Load(onWhite, c);
    // Wider than the transparent result, because the picture has no empty pixels whose space the
    // shadow could use.
    EXPECT_GT(c.width, b.width)
        << "a picture without transparency is all object: it grows by the whole reach";
    // The result has no alpha channel, like its input.
    EXPECT_FALSE(c.alpha);
    // The top-right corner lies in the added margin, above the shadow, so it shows the background
    // colour alone.
    EXPECT_EQ(c.At(c.width - 1, 0), (std::array<int, 4>{255, 255, 255, 255})) << "the grown canvas is white";
    // More than 200 dark pixels lie in the margin, so the shadow reaches onto the white.
    EXPECT_GT(DarkPixelsBeyond(c, objectRight, objectBottom, true), 200);
}

// A transparent picture written to a format without transparency is laid on white unless --background
// names a colour; before, the colours its transparent pixels hid came out (black here, a dark fringe on
// text).
TEST_F(CommandLine, TransparencyIntoAFormatWithoutItIsLaidOnWhite) {
    // A 48 x 48 picture with an opaque square from (12, 12) to (36, 36), so the corner (0, 0) is
    // transparent.
    const std::string in = dir + "/square.png";
    WriteRectangle(in, 48, 48, 12, 12, 36, 36, true);
    // Two runs into BMP. Without options the transparent corner must come out white. With
    // --background 10,20,30 it must be exactly that colour.
    for (const auto& [options, corner] :
         {std::pair{std::string(""), std::array<int, 4>{255, 255, 255, 255}},
          std::pair{std::string("--background 10,20,30 "), std::array<int, 4>{10, 20, 30, 255}}}) {
        SCOPED_TRACE(options);
        const Outcome o = Run("apply " + options + in + " " + dir + "/out.bmp");
        ASSERT_EQ(o.status, 0) << o.err;
        // The note about laying on white appears only when no --background was given.
        EXPECT_EQ(o.err.find("laid on white") != std::string::npos, options.empty()) << o.err;
        // The corner pixel shows which colour the transparent parts were laid on.
        EXPECT_EQ(PixelAt(dir + "/out.bmp", 0, 0), corner);
    }
}

TEST_F(CommandLine, FolderWithoutPermissionIsTold) {
    // Permission bits do not stop the superuser, so the refusal cannot be shown as root.
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    const std::string locked = dir + "/locked";
    // 0555 lets anyone read and enter the folder, but no one make a file in it.
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    const Outcome o = Run("apply " + dir + "/in.png " + locked + "/out.png");
    EXPECT_EQ(o.status, 1);
    // stderr is exactly one line. It names the output and the folder that refuses it.
    EXPECT_EQ(o.err, "shaderhost: cannot write " + locked +
                         "/out.png: no permission to write in the folder " + locked + "\n");
    chmod(locked.c_str(), 0755);
}

TEST_F(CommandLine, BackgroundFlattensTransparencyForJpeg) {
    const std::string in = dir + "/in.png", jpeg = dir + "/on-red.jpg";
    // Both shadows are off, so the corner holds only the flattened background.
    const Outcome o = Run("apply --background '#ff0000' --set ShadowEnableMain=0 --set ShadowEnableSub=0 " +
                          in + " " + jpeg);
    ASSERT_EQ(o.status, 0) << o.err;
    Picture p;
    Load(jpeg, p);
    // JPEG packing shifts colours a little, so the corner is checked against tolerances (at least
    // 250 red, at most 5 green and blue), not as exact red.
    const auto corner = p.At(1, 1);
    EXPECT_GE(corner[0], 250);
    EXPECT_LE(corner[1], 5);
    EXPECT_LE(corner[2], 5);
}

// A descriptor that gives only two keys must take every other key from the default style, so it
// renders like --set of the same two values.
TEST_F(CommandLine, PartialReplayIsLaidOverTheDefaultStyle) {
    const std::string in = dir + "/in.png", replayed = dir + "/replayed.png", set = dir + "/set.png";
    const std::string record = dir + "/whole.txt";
    Outcome o = Run("apply --replay partial.txt --record " + record + " " + in + " " + replayed);
    ASSERT_EQ(o.status, 0) << o.err;
    o = Run("apply --set Height=40 --set ShadowDist=30 " + in + " " + set);
    ASSERT_EQ(o.status, 0) << o.err;
    // Byte-equal files: the replayed and the --set runs shaded and wrote the same picture.
    EXPECT_EQ(ReadFile(replayed), ReadFile(set));
    // The object is shaded in the default red, not left black.
    EXPECT_GT(PixelAt(replayed, 16, 16)[0], 100);
    const std::string text = ReadFile(record);
    // The replayed key is in the record.
    EXPECT_NE(text.find("\npMhe long 40\n"), std::string::npos) << text;
    // A key the descriptor left out is recorded with its default value.
    EXPECT_NE(text.find("\npMcr long 255\n"), std::string::npos) << "the default red";
    // One header line plus 59 key lines: the record holds the whole style, not just the two
    // replayed keys.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 59);
}

TEST_F(CommandLine, SavedStyleRendersLikeTheRunThatSavedIt) {
    const std::string in = dir + "/in.png", first = dir + "/first.png", second = dir + "/second.png";
    // The style is saved into the user's style folder under dir/root, which the styles listing and
    // --style look in.
    const std::string saved = dir + "/root/.local/share/sheenova/Style/BlueGold.as";
    // The folder tree has to exist before the run, or the --save-style target would be refused
    // before shading.
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/root/.local/share/sheenova/Style'").c_str()), 0);
    Outcome o = Run("apply --style Gold --set Height=40 --set ColorH=200 --save-style " + saved + " " + in +
                    " " + first);
    // The first run shades with Gold plus two changed keys and saves that style.
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string text = ReadFile(saved);
    // Both changed keys are in the saved file, in key=value form with CR LF.
    EXPECT_NE(text.find("Height=40\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ColorH=200\r\n"), std::string::npos) << text;
    // The colour picker's hue moves the red, green and blue the render reads (Gold's saturation and value).
    EXPECT_NE(text.find("ColorR=29\r\nColorG=174\r\nColorB=239\r\n"), std::string::npos) << text;

    // The user's own style is found by name.
    o = Run("styles");
    // The saved style is listed as the user's own, with "-" where a description would be.
    EXPECT_NE(o.out.find("BlueGold       yours    -\n"), std::string::npos) << o.out;
    // The listing gives the file's full path on an indented line.
    EXPECT_NE(o.out.find("  " + saved + "\n"), std::string::npos) << o.out;
    // The name is given in lower case and still finds BlueGold.
    o = Run("apply --style bluegold " + in + " " + second);
    ASSERT_EQ(o.status, 0) << o.err;
    // The picture from the saved style is byte for byte the picture of the run that saved it.
    EXPECT_EQ(ReadFile(first), ReadFile(second));

    // Without pictures, --save-style only writes the style.
    o = Run("apply --replay partial.txt --save-style only.as");
    // With no INPUT and OUTPUT, the run only saves the style and still exits 0.
    ASSERT_EQ(o.status, 0) << o.err;
    // The two replayed keys are saved in their section together with its default key (Length=100).
    EXPECT_NE(ReadFile(dir + "/only.as").find("[MODEL]\r\nLength=100\r\nHeight=40\r\n"), std::string::npos);
}

TEST_F(CommandLine, StyleFileNamesSetTheSameFieldsAsFieldNames) {
    const std::string in = dir + "/in.png", a = dir + "/a.png", b = dir + "/b.png";
    // Field names. The next run gives the same three values by their style-file names
    // (LIGHT.Ambient, MATERIAL.ColorG, FOREGROUND.Scale) in mixed case, so the two pictures must
    // be equal.
    Outcome o = Run("apply --set Light0=30 --set ColorG=120 --set ForeGroundScale=20 " + in + " " + a);
    ASSERT_EQ(o.status, 0) << o.err;
    o = Run("apply --set ambient=30 --set material.colorg=120 --set FOREGROUND.Scale=20 " + in + " " + b);
    ASSERT_EQ(o.status, 0) << o.err;
    // Byte-equal pictures prove that each pair of names set the same field.
    EXPECT_EQ(ReadFile(a), ReadFile(b));
}

TEST_F(CommandLine, KeysListsEveryFieldWithTheTablesDescription) {
    const Outcome o = Run("keys");
    ASSERT_EQ(o.status, 0) << o.err;
    // Each field in kStyleFields must have a line that shows its description and its section and
    // key.
    for (const StyleField& field : kStyleFields) {
        // The name is searched for at the start of a line and followed by a space, so a name that
        // begins a longer one matches only its own line.
        const std::size_t line = o.out.find("\n" + std::string(field.name) + " ");
        ASSERT_NE(line, std::string::npos) << field.name;
        // The line holding the field is cut out, so the checks below cannot match text from
        // another field's line.
        const std::string text = o.out.substr(line + 1, o.out.find('\n', line + 1) - line - 1);
        EXPECT_NE(text.find(field.description), std::string::npos) << text;
        EXPECT_NE(text.find("[" + std::string(field.section) + "] " + field.key), std::string::npos) << text;
    }
    // One header line, one line for each of the 62 fields, and two lines of closing note.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1 + 62 + 2) << "header, fields, note";
}

TEST_F(CommandLine, SixteenBitInputGetsANote) {
    const std::string path = dir + "/deep.png", out = dir + "/deep-out.png";
    {
        // The picture is written directly with libpng, since the program's own saver is not used
        // for a 16-bit picture here.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        // A 4 x 4 RGB picture with 16 bits a sample.
        png_set_IHDR(png, info, 4, 4, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // One row is 4 pixels times 3 samples times 2 bytes = 24 bytes, all 0x80.
        std::vector<png_byte> row(4 * 6, 0x80);
        for (int y = 0; y < 4; ++y)
            png_write_row(png, row.data());
        png_write_end(png, nullptr);
        // Frees libpng's structures before the file is closed.
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
    // Plain apply with default style and no options, so the note is the only thing to expect on
    // stderr.
    const Outcome o = Run("apply " + path + " " + out);
    ASSERT_EQ(o.status, 0) << o.err;
    // Exactly one note line, and no warning or error with it.
    EXPECT_EQ(o.err,
              "shaderhost: note: " + path + " has 16 bits a sample: it is shaded and written with 8\n");
    // The run still writes its picture after the note.
    EXPECT_NE(ReadFile(out).size(), 0u);
}

TEST_F(CommandLine, ProgressBarOnATerminalCoversReadingShadingAndWriting) {
    const std::string in = dir + "/in.png", out = dir + "/tty.png";
    int terminal = -1;
    // forkpty gives the child a pseudo-terminal as its standard streams, so the program sees a
    // terminal and draws its progress bar. The parent reads everything shown through terminal.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string program = kBin + "/shaderhost";
        // The program is run directly, without a shell, with arguments given one by one.
        execl(program.c_str(), program.c_str(), "apply", "--style", "Gold", in.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves at once, without running the parent's exit
        // handlers or flushing its buffers in the child.
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    // Reads until the terminal gives end of file or an error, which happens once the child has
    // closed its side.
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, std::size_t(n));
    int status = 0;
    // Reaps the child, so its exit status can be checked below.
    waitpid(child, &status, 0);
    close(terminal);
    // On failure the message shows everything the terminal received.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    // The first place each stage's bar appears.
    const std::size_t reading = shown.find("reading ["), shading = shown.find("shading ["),
                      writing = shown.find("writing [");
    ASSERT_NE(reading, std::string::npos) << shown;
    ASSERT_NE(shading, std::string::npos) << shown;
    ASSERT_NE(writing, std::string::npos) << shown;
    // The stages appear in order: reading, then shading, then writing.
    EXPECT_LT(reading, shading);
    EXPECT_LT(shading, writing);
    EXPECT_NE(shown.find("100%"), std::string::npos) << "shading ends at the writing's share";
    // The output ends with a carriage return and the erase-to-end-of-line sequence, which leaves
    // the cursor at the start of an empty line.
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << "the bar's line is cleared at the end";
}

}  // namespace

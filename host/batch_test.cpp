// shaderhost apply -o: many pictures in one run, as a user runs it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/shaderhost_fixture.h"

// The interruption test hands this process's environment to the shaderhost it starts with
// posix_spawn.
extern char** environ;

namespace {

using namespace shaderhost_test;

using Names = std::set<std::string>;

// The files in `folder`, hidden ones (a temporary file left behind) included.
Names FilesIn(const std::string& folder) {
    Names names;
    // A folder that cannot be opened gives an empty set rather than an error.
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(d))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        closedir(d);
    }
    return names;
}

// The names of a space-separated list.
Names Split(const std::string& list) {
    Names names;
    // Splits on single spaces and skips empty pieces, so "" gives the empty set. std::min lets the
    // last name end at the string's end when no space follows it.
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find(' ', at), list.size());
        if (end > at) names.insert(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains `from` is
    // not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class Batch : public ShaderHost {
  protected:
    // a.png to e.png are the ordinary inputs. a-mask.png is the selection found for a.png only, so
    // b.png's is missing. sub/a.png shares a.png's file name from another folder, and bad.png has
    // a picture's extension but not a picture's content.
    void SetUp() override {
        for (const char* name : {"a", "b", "c", "d", "e"})
            WriteSquare(dir + "/" + name + ".png", 24, 6, true);
        WriteSquare(dir + "/a-mask.png", 24, 0, false);
        mkdir((dir + "/sub").c_str(), 0755);
        WriteSquare(dir + "/sub/a.png", 24, 6, false);
        WriteFile(dir + "/bad.png", "not a picture");
    }
};

// One row of the table: a command and its standard input, and then what must follow. That is the
// exit status, a fragment of the messages, the output folder's files, and which files placed there
// beforehand survive.
struct Case {
    const char* what;
    std::string arguments;  // run in the test's folder; {out} is this case's output folder
    std::string input;      // standard input
    int status;
    std::string fragment;   // in stderr, then stdout; "" for nothing on stderr but the summary
    std::string outputs;    // the output folder's files afterwards, by name
    std::string old = "";   // files put in the output folder before, with "old" in them
    std::string kept = "";  // of those, the ones that still hold "old" afterwards
};

TEST_F(Batch, EveryCaseEndsAsTheTableSays) {
    const std::string nul("\0", 1);
    // The shard rows give the inputs in reverse. After sorting, 0/3 takes positions 0 and 3
    // (a.png, d.png), 1/3 takes b.png and e.png, and 2/3 only c.png.
    const Case cases[] = {
        {"several inputs", "apply -o {out} a.png b.png c.png", "", 0, "3 shaded; ", "a.png b.png c.png"},
        {"names from standard input, a line each", "apply -o {out} --from -", "b.png\r\nd.png\n\n", 0,
         "2 shaded", "b.png d.png"},
        {"names ending with NUL", "apply -o {out} --from - -0", "a.png" + nul + "e.png" + nul, 0, "2 shaded",
         "a.png e.png"},
        {"names from a list and the command line", "apply --output-dir {out} --from list.txt --null c.png",
         "", 0, "2 shaded", "a.png c.png"},
        {"name pattern", "apply -o {out} --name '{stem}-gold.{ext}' a.png b.png", "", 0, "",
         "a-gold.png b-gold.png"},
        {"name pattern tells the format", "apply -o {out} --name '{stem}.jpg' --background white a.png", "",
         0, "", "a.jpg"},
        {"selection pattern", "apply -o {out} --selection '{dir}/{stem}-mask.png' a.png", "", 0, "", "a.png"},
        {"selection that is missing for one picture",
         "apply -o {out} --selection '{stem}-mask.png' a.png b.png", "", 1,
         "failed: b.png: cannot read b-mask.png: no such file", "a.png"},
        {"unreadable input among good ones", "apply -o {out} a.png bad.png b.png", "", 1,
         "failed: bad.png: cannot read bad.png: not a picture the image library can read", "a.png b.png"},
        {"missing input among good ones", "apply -o {out} a.png none.png", "", 1,
         "failed: none.png: cannot read none.png: no such file", "a.png"},
        {"a warning under --strict fails its picture", "apply -o {out} --strict --name '{stem}.jpg' a.png",
         "", 1, "failed: a.png: a.png has transparency, which JPEG cannot keep", ""},
        {"existing output is skipped", "apply -o {out} a.png b.png", "", 0,
         "1 shaded, 1 skipped (there already)", "a.png b.png", "a.png", "a.png"},
        {"existing output with --overwrite", "apply -o {out} --overwrite a.png b.png", "", 0, "2 shaded",
         "a.png b.png", "a.png", ""},
        {"every output there", "apply -o {out} a.png", "", 0,
         "nothing to shade: every output is there already", "a.png", "a.png", "a.png"},
        {"shard 0 of 3", "apply -o {out} --shard 0/3 e.png d.png c.png b.png a.png", "", 0,
         "shard 0/3 (2 pictures of 5): 2 shaded", "a.png d.png"},
        {"shard 1 of 3", "apply -o {out} --shard 1/3 e.png d.png c.png b.png a.png", "", 0, "",
         "b.png e.png"},
        {"shard 2 of 3", "apply -o {out} --shard 2/3 e.png d.png c.png b.png a.png", "", 0, "", "c.png"},
        {"dry run", "apply -o {out} --dry-run a.png b.png", "", 0,
         "skip  a.png -> {out}/a.png (it is there; --overwrite shades it again)", "a.png", "a.png", "a.png"},
        {"output folder made", "apply -o {out}/new/deeper a.png", "", 0, "", "new"},

        // Refused before anything is shaded.
        {"name collision", "apply -o {out} --name 'same.png' a.png b.png c.png", "", 2,
         "cannot write {out}/same.png: both a.png and b.png would be written there", ""},
        {"one name in two folders", "apply -o {out} a.png sub/a.png", "", 2,
         "cannot write {out}/a.png: both a.png and sub/a.png would be written there", ""},
        {"input listed twice", "apply -o {out} --from - a.png", "a.png\n", 2, "a.png is listed twice", ""},
        {"output that is an input", "apply -o . b.png", "", 2, "it is the same file as b.png", ""},
        {"format not written", "apply -o {out} --name '{stem}.gif' a.png", "", 2,
         ".gif is not a format shaderhost writes", ""},

        // The command line.
        {"no pictures", "apply -o {out}", "", 2, "apply -o {out} wants the pictures: INPUT... or --from LIST",
         ""},
        {"shard out of range", "apply -o {out} --shard 3/3 a.png", "", 2,
         "--shard takes K/N, this machine's part K from 0 to N - 1 of N parts", ""},
        {"jobs out of range", "apply -o {out} --jobs 0 a.png", "", 2, "--jobs takes a number from 1 to 256",
         ""},
        {"unknown placeholder", "apply -o {out} --name '{base}.png' a.png", "", 2,
         "--name '{base}.png': {base} is not a placeholder (it takes {stem} and {ext})", ""},
        {"-0 without --from", "apply -o {out} -0 a.png", "", 2, "-0 tells how the names in --from LIST end",
         ""},
        {"several pictures without -o", "apply a.png b.png c.png", "", 2,
         "apply wants INPUT and OUTPUT (several pictures: -o OUTDIR INPUT...)", ""},
        {"batch option for one picture", "apply --overwrite a.png {out}/x.png", "", 2,
         "--overwrite goes with a batch: -o OUTDIR and the pictures", ""},
        {"record in a batch", "apply -o {out} --record run.txt a.png", "", 2,
         "--record goes with one INPUT and OUTPUT, not with -o", ""},
        {"list that is not there", "apply -o {out} --from none.txt", "", 1,
         "cannot read the names from none.txt: no such file", ""},
    };
    // list.txt holds a.png with no newline or NUL after it, so the row with "--from list.txt
    // --null" needs the last name taken without its end.
    WriteFile(dir + "/list.txt", "a.png");

    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own folder (out0, out1, and so on), so no row sees another's outputs.
        // The refused rows expect that folder empty, which shows nothing was shaded.
        const std::string out = "out" + std::to_string(index++);
        mkdir((dir + "/" + out).c_str(), 0755);
        // For "existing output is skipped", a.png holding "old" is put there first; a.png must
        // still hold "old" while b.png is shaded. With --overwrite, `kept` is empty, so a.png must
        // be replaced.
        for (const std::string& name : Split(c.old))
            WriteFile(dir + "/" + out + "/" + name, "old");
        WriteFile(dir + "/stdin", c.input);
        // Standard input comes from a file, so rows without input read an immediate end of file.
        // {out} stays relative because the run happens in the test's folder.
        const Outcome o = Run(Replace(c.arguments, "{out}", out) + " <'" + dir + "/stdin'");
        EXPECT_EQ(o.status, c.status) << o.err;
        const std::string fragment = Replace(c.fragment, "{out}", out);
        // The fragment is sought in both streams joined, so a row need not say which one carries
        // it.
        EXPECT_NE((o.err + o.out).find(fragment), std::string::npos) << fragment << "\n" << o.err << o.out;
        EXPECT_EQ(FilesIn(dir + "/" + out), Split(c.outputs));
        for (const std::string& name : Split(c.old))
            EXPECT_EQ(ReadFile(dir + "/" + out + "/" + name) == "old", Split(c.kept).count(name) == 1)
                << name;
    }
}

TEST_F(Batch, OutputsAreTheFilesOfSingleRunsWhateverTheJobs) {
    // Large enough for a PNG compressed in pieces, with and without transparency, and a JPEG.
    WriteRectangle(dir + "/tall.png", 300, 900, 40, 60, 260, 840, true);
    WriteRectangle(dir + "/wide.png", 200, 120, 30, 20, 170, 100, false);
    WriteSquare(dir + "/square.png", 64, 12, true);
    // The fourth input, photo.jpg, is made by a single run beforehand, so the batch also reads and
    // writes a JPEG.
    ASSERT_EQ(Run("apply --background white square.png photo.jpg").status, 0);
    const std::vector<std::string> names = {"tall.png", "wide.png", "square.png", "photo.jpg"};
    mkdir((dir + "/single").c_str(), 0755);
    // The references: each picture shaded alone, with the same style, into single/.
    for (const std::string& name : names) {
        const Outcome o = Run("apply --style Gold " + name + " single/" + name);
        ASSERT_EQ(o.status, 0) << o.err;
    }
    // All four pictures are far below kAlonePixels (4 << 20, i.e. 4194304 pixels; tall.png has
    // 270000). So with "3" they may be shaded side by side, while "1" shades them one after
    // another.
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string out = std::string("jobs") + jobs;
        const Outcome o = Run("apply --style Gold -o " + out + " --jobs " + jobs +
                              " tall.png wide.png square.png photo.jpg");
        ASSERT_EQ(o.status, 0) << o.err;
        // Comparing with == inside EXPECT_TRUE prints only the name on a mismatch, not the binary
        // contents.
        for (const std::string& name : names)
            EXPECT_TRUE(ReadFile(dir + "/" + out + "/" + name) == ReadFile(dir + "/single/" + name)) << name;
    }
}

TEST_F(Batch, AnInterruptedBatchLeavesNoPartialFileAndGoesOnWhenRunAgain) {
    WriteSquare(dir + "/whole.png", 400, 60, true);
    std::vector<std::string> arguments = {kBin + "/shaderhost", "apply", "--style", "Gold", "-o",
                                          dir + "/out"};
    // The 24 inputs are hard links to one picture, so every output must match the single reference
    // file.
    for (int i = 0; i < 24; ++i) {
        const std::string name = dir + "/p" + std::to_string(i) + ".png";
        ASSERT_EQ(link((dir + "/whole.png").c_str(), name.c_str()), 0);
        arguments.push_back(name);
    }
    ASSERT_EQ(Run("apply --style Gold whole.png reference.png").status, 0);
    const std::string reference = ReadFile(dir + "/reference.png");

    // Stopped once its first picture is written, as Ctrl-C or a job runner stops it.
    std::vector<char*> argv;
    // The program is spawned directly rather than through Run, so the test holds the pid to
    // signal. argv points into `arguments`, which must outlive the spawn; stderr goes to a file
    // that is read afterwards.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Only a name not starting with '.' counts as a finished output; a hidden one may be a
    // temporary file still being written.
    const auto written = [&] {
        const Names names = FilesIn(dir + "/out");
        return std::any_of(names.begin(), names.end(),
                           [](const std::string& name) { return name[0] != '.'; });
    };
    // Polls every millisecond until an output appears or the process ends by itself, when waitpid
    // with WNOHANG returns its pid instead of 0.
    while (!written() && waitpid(pid, &status, WNOHANG) == 0)
        usleep(1000);
    kill(pid, SIGINT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Death by SIGINT, rather than an exit status, is what the batch promises when the signal asks
    // it to end.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << ReadFile(dir + "/stderr");
    EXPECT_NE(ReadFile(dir + "/stderr").find("no half-written file is left"), std::string::npos);
    const Names first = FilesIn(dir + "/out");
    // Fewer than 24 files shows the run was stopped part way. FilesIn also lists hidden names, so
    // a leftover temporary file would land in `first` and fail the comparison with the reference.
    ASSERT_LT(first.size(), 24u) << "stopped part way";
    for (const std::string& name : first)
        EXPECT_TRUE(ReadFile(dir + "/out/" + name) == reference) << name << " is whole";

    // The shell expands p*.png in the test's folder, matching only the 24 links. Outputs already
    // there are skipped, so the shaded and skipped counts together make 24.
    const Outcome o = Run("apply --style Gold -o out p*.png");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find(std::to_string(24 - first.size()) + " shaded, " + std::to_string(first.size()) +
                         " skipped"),
              std::string::npos)
        << o.err;
    const Names all = FilesIn(dir + "/out");
    EXPECT_EQ(all.size(), 24u);
    for (const std::string& name : all)
        EXPECT_TRUE(ReadFile(dir + "/out/" + name) == reference) << name;
}

}  // namespace

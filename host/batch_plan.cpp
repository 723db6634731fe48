/*
 * Turns a batch request into its work list. Names come from the command line or from ReadNameList,
 * and patterns are validated by CheckPattern and filled in by ExpandPattern. PlanBatch sorts the
 * inputs, derives each output and selection, and refuses the whole list at the first conflict it
 * meets; only then does it keep this shard's share. The helpers keep no state, and PlanBatch
 * reaches the file system only through FileIdentity and a final stat of each kept output.
 */
#include "host/batch_plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "host/output_targets.h"
#include "host/picture_files.h"
#include "platform/paths.h"

namespace {

// The placeholder at `at` (which holds '{'): its name, or empty when no '}' closes it.
std::string PlaceholderAt(const std::string& pattern, std::size_t at) {
    // The search runs from `at` to the nearest '}', so "{a{b}" yields the name "a{b", and "{stem"
    // with nothing closing it yields an empty name.
    const std::size_t end = pattern.find('}', at);
    return end == std::string::npos ? "" : pattern.substr(at + 1, end - at - 1);
}

// {stem} and {ext} of a file name: split at its last dot, a leading dot belonging to the stem.
void SplitName(std::string_view name, std::string& stem, std::string& ext) {
    // Splitting at the last dot turns "photo.tar.gz" into stem "photo.tar" and ext "gz";
    // ".profile", whose only dot comes first, is all stem with an empty ext.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        stem = std::string(name);
        ext.clear();
        return;
    }
    stem = std::string(name.substr(0, dot));
    ext = std::string(name.substr(dot + 1));
}

}  // namespace

bool CheckPattern(const std::string& pattern, const std::string& option, bool folders, std::string& error) {
    const char* known = folders ? "{stem}, {ext} and {dir}" : "{stem} and {ext}";
    // Each '{' is checked in turn, and the search restarts one past it, so a valid placeholder is
    // simply passed over; the first bad one ends the check, e.g. "{base}.png" gives "{base} is not
    // a placeholder".
    for (std::size_t at = pattern.find('{'); at != std::string::npos; at = pattern.find('{', at + 1)) {
        const std::string name = PlaceholderAt(pattern, at);
        if (name == "stem" || name == "ext" || (folders && name == "dir")) continue;
        // An unclosed brace also yields an empty name, so the reason is told apart by looking for
        // the closing '}' again.
        error = option + " '" + pattern + "': " +
                (pattern.find('}', at) == std::string::npos ? std::string("a '{' is not closed")
                                                            : "{" + name + "} is not a placeholder") +
                " (it takes " + known + ")";
        return false;
    }
    // The '/' rule only applies without `folders`; a selection pattern such as
    // "{dir}/{stem}-mask.png" may name another folder.
    if (!folders && pattern.find('/') != std::string::npos) {
        error = option + " '" + pattern + "': the outputs are named inside -o's folder, without '/'";
        return false;
    }
    return true;
}

std::string ExpandPattern(const std::string& pattern, const std::string& input) {
    std::string stem, ext;
    SplitName(platform::FileNamePart(input), stem, ext);
    std::string folder(platform::FolderPart(input));
    // An input with no folder part gets "." for {dir}, or "/" when the name begins with '/'. So
    // "{dir}/{stem}-mask.png" for a.png becomes "./a-mask.png".
    if (folder.empty()) folder = input.starts_with('/') ? "/" : ".";
    std::string result;
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern[at] == '{') {
            const std::string name = PlaceholderAt(pattern, at);
            const std::string* value = name == "stem"  ? &stem
                                       : name == "ext" ? &ext
                                       : name == "dir" ? &folder
                                                       : nullptr;
            // Only the three known names are replaced, skipping the name and its two braces. An
            // unknown or unclosed placeholder falls through and is copied one character at a time,
            // exactly as written.
            if (value) {
                result += *value;
                at += name.size() + 2;
                continue;
            }
        }
        result += pattern[at++];
    }
    return result;
}

bool ReadNameList(int fd, bool nul, const std::string& listName, std::vector<std::string>& names,
                  std::string& error) {
    const char end = nul ? '\0' : '\n';
    std::string name;
    // In line mode a trailing '\r' is stripped before the empty check, so "b.png\r\nd.png\n\n"
    // gives b.png and d.png and nothing for the blank line.
    const auto take = [&] {
        if (!nul && name.ends_with('\r')) name.pop_back();
        if (!name.empty()) names.push_back(name);
        name.clear();
    };
    // `name` lives outside the read loop, so a name cut between two reads of this buffer is
    // joined; a read interrupted by a signal is retried.
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot read the names from " + listName + ": " + std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] == end)
                take();
            else
                name += buffer[i];
        }
    }
    take();  // the last name may go without its end
    return true;
}

bool PlanBatch(const BatchRequest& request, std::vector<BatchItem>& items, std::string& error) {
    std::vector<std::string> inputs = request.inputs;
    // Sorting makes the duplicate check, the output order and the shard split independent of the
    // order the names were given in. Duplicates are equal strings only: a.png and ./a.png pass
    // here.
    std::sort(inputs.begin(), inputs.end());
    if (const auto twice = std::adjacent_find(inputs.begin(), inputs.end()); twice != inputs.end()) {
        error = *twice + " is listed twice";
        return false;
    }
    std::vector<BatchItem> all(inputs.size());
    // Every input and selection, by identity, and then every output against them and each other.
    std::unordered_map<std::string, std::string> files;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        BatchItem& item = all[i];
        item.input = inputs[i];
        const std::string name = request.namePattern.empty() ? std::string(platform::FileNamePart(item.input))
                                                             : ExpandPattern(request.namePattern, item.input);
        item.output = platform::JoinPath(request.outputFolder, name);
        if (!request.selectionPattern.empty())
            item.selection = ExpandPattern(request.selectionPattern, item.input);
        files.emplace(FileIdentity(item.input), item.input);
        if (!item.selection.empty()) files.emplace(FileIdentity(item.selection), item.selection);
    }
    std::unordered_map<std::string, const BatchItem*> outputs;
    // Checks run per item in sorted order: format, then an earlier output with the same identity,
    // then an input or selection. So a.png b.png c.png all named same.png report a.png and b.png.
    for (const BatchItem& item : all) {
        if (!WritesFormatOf(item.output)) {
            const std::string extension = FormatName(item.output);
            error = "cannot write " + item.output + " (from " + item.input + "): " +
                    (extension.empty() ? std::string("it has no extension to tell the format")
                                       : "." + extension + " is not a format shaderhost writes") +
                    " (it writes " + WrittenFormats() + "; --name {stem}.png names the outputs)";
            return false;
        }
        const std::string identity = FileIdentity(item.output);
        if (const auto [other, fresh] = outputs.emplace(identity, &item); !fresh) {
            error = "cannot write " + item.output + ": both " + other->second->input + " and " + item.input +
                    " would be written there (--name names the outputs; nothing is shaded)";
            return false;
        }
        if (const auto file = files.find(identity); file != files.end()) {
            error = "cannot write " + item.output + " (from " + item.input + "): it is the same file as " +
                    file->second + ", one of the batch's pictures (-o names another folder, or --name " +
                    "another name)";
            return false;
        }
    }
    items.clear();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Shares go by position in the sorted list. For five pictures and three shards, shard 0
        // takes positions 0 and 3, shard 1 takes 1 and 4, and shard 2 takes 2.
        if (int(i % std::size_t(request.shardCount)) != request.shardIndex) continue;
        struct stat st;
        // Only a regular file counts as there already; a failed stat or a folder of that name
        // leaves `exists` false. `pixels` is not set here.
        all[i].exists = stat(all[i].output.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        items.push_back(std::move(all[i]));
    }
    return true;
}

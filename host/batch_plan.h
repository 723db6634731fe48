// The pictures of a batch and the file each becomes: the names from the command line and from a list
// (lines, or NUL-ended names as find -print0 gives them), sorted, named by the --name pattern, checked
// before anything is shaded (two pictures to one name, an output that is an input, a format that is not
// written) and shared out among machines by --shard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BatchItem {
    std::string input;
    std::string selection;  // empty: none
    std::string output;
    bool exists = false;  // the output is there already: kept unless --overwrite
    int64_t pixels = 0;   // from the input's header; 0 when it cannot be told
};

struct BatchRequest {
    std::vector<std::string> inputs;  // in any order; sorted here
    std::string outputFolder;
    std::string namePattern;       // empty: the input's name
    std::string selectionPattern;  // empty: no selection; without placeholders, one file for all
    int shardIndex = 0, shardCount = 1;
};

// Checks a pattern's placeholders: {stem} and {ext}, and {dir} where `folders` (the pattern may then
// name a folder); a --name (no folders) must be a file name, without '/'. False with a one-line reason.
bool CheckPattern(const std::string& pattern, const std::string& option, bool folders, std::string& error);

// The pattern with the placeholders filled in for `input`: {stem} the file name before its last dot,
// {ext} after it (empty without one), {dir} the folder ("." when the name has none).
std::string ExpandPattern(const std::string& pattern, const std::string& input);

// Appends the names read from `fd` to `names`: one a line (a carriage return before the newline is
// dropped), or ended by NUL with `nul`; empty names are left out. `listName` names the list in the
// error. False with a one-line reason when it cannot be read.
bool ReadNameList(int fd, bool nul, const std::string& listName, std::vector<std::string>& names,
                  std::string& error);

// Sorts the inputs, names their outputs and checks the whole list (so that every machine of a shared
// batch refuses the same list): an input listed twice, two inputs to one output, an output that is the
// same file as an input or a selection, or one in a format that is not written is refused with a
// one-line reason (false). `items` gets this shard's pictures in sorted order, with `exists` told.
bool PlanBatch(const BatchRequest& request, std::vector<BatchItem>& items, std::string& error);

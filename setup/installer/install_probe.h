// For the setup program's tests: reading back what an installation left behind.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/profile_file.h"
#include "testdata/temp_folder.h"

// The items of a list of a portal or title log (or of a script's action list).
inline std::vector<std::string> LogItems(const std::string& file, const std::string& list) {
    const platform::ProfileDocument doc = platform::CachedProfile(file);
    std::vector<std::string> items;
    const int count = doc.GetInt(list, "NumberOfItem", 0);
    for (int n = 1; n <= count; ++n)
        items.push_back(doc.GetString(list, "Item" + std::to_string(n), ""));
    return items;
}

// Every file below a folder with its content. Folders are left out: starting the setup program makes
// the special folders that are missing, in test runs too.
inline std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path().string());
    return files;
}

// A progress log with a sandbox's own path taken out, so that runs in two sandboxes compare.
inline std::string WithoutRoot(std::string log, const std::string& root) {
    for (std::size_t at; (at = log.find(root)) != std::string::npos;)
        log.replace(at, root.size(), "ROOT");
    return log;
}

/*
 * Checks the helpers of platform/paths.h against fixed inputs: splitting a path into folder and
 * name, joining, telling absolute paths from relative ones, and comparing with ASCII letters
 * folded. The split cases share one table so that each path is checked by both FolderPart and
 * FileNamePart.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(Paths, SplitAndJoin) {
    struct Case {
        std::string path, folder, name;
    };
    // A file at the root and a bare name both give an empty folder, and a trailing separator gives
    // an empty name.
    const Case cases[] = {
        {"/opt/Sheenova/shader.8bf", "/opt/Sheenova", "shader.8bf"},
        {"shader.8bf", "", "shader.8bf"},
        {"/shader.8bf", "", "shader.8bf"},
        {"/opt/Style/", "/opt/Style", ""},
    };
    for (const Case& c : cases) {
        // Labels each failure with its path, since every case runs the same two checks.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::FolderPart(c.path), c.folder);
        EXPECT_EQ(platform::FileNamePart(c.path), c.name);
    }
    EXPECT_EQ(platform::JoinPath("/opt/Sheenova", "Style"), "/opt/Sheenova/Style");
    EXPECT_EQ(platform::JoinPath("/opt/Sheenova/", "Style"), "/opt/Sheenova/Style");
    EXPECT_EQ(platform::JoinPath("", "Style"), "Style");  // never a name at the root
    // "/" already ends with the separator, so none is added.
    EXPECT_EQ(platform::JoinPath("/", "Style"), "/Style");
    EXPECT_EQ(platform::FileInFolder("/opt", "Style"), "/opt/Style");
    EXPECT_EQ(platform::FileInFolder("", "Style"), "");  // no folder: no file
    EXPECT_TRUE(platform::IsAbsolutePath("/tmp/a.png"));
    EXPECT_FALSE(platform::IsAbsolutePath("a.png"));
    // Only a leading '/' makes a path absolute.
    EXPECT_FALSE(platform::IsAbsolutePath("C:a.png"));
    EXPECT_FALSE(platform::IsAbsolutePath(""));
}

TEST(Paths, CaseInsensitiveComparisonFoldsAsciiOnly) {
    EXPECT_TRUE(platform::SamePathIgnoringCase("/Tex/Gold.PNG", "/tex/gold.png"));
    // A prefix is not a match: lengths must agree.
    EXPECT_FALSE(platform::SamePathIgnoringCase("/tex/gold.png", "/tex/gold.pn"));
    EXPECT_FALSE(platform::SamePathIgnoringCase("/tex/gold.png", "/tex/golf.png"));
    // "É" and "é" are different UTF-8 sequences and stay different.
    EXPECT_FALSE(platform::SamePathIgnoringCase("/\xC3\x89t\xC3\xA9", "/\xC3\xA9t\xC3\xA9"));
    // The non-ASCII bytes are identical on both sides and only an ASCII letter differs in case, so
    // folding makes them equal.
    EXPECT_TRUE(platform::SamePathIgnoringCase("/\xC3\xA9T\xC3\xA9", "/\xC3\xA9t\xC3\xA9"));
}

}  // namespace

/*
 * Checks a file-backed mapping end to end. A fresh TempFile sized to one allocation unit maps as
 * zeros. Stores made through the mapping are seen by pread on the same descriptor and by a second
 * mapping. A zero-size request yields nullptr.
 */
#include "platform/memory_map.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

namespace {

TEST(MemoryMap, FileBackedMappingIsZeroFilledAndWritable) {
    platform::TempFile file("FPI");
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Resize(platform::kAllocationGranularity));
    auto* p = static_cast<unsigned char*>(platform::MapMemory(platform::kAllocationGranularity, file.Fd()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[100], 0);
    std::memset(p, 0xAB, 16);
    // The bytes written reach the file, and a later mapping of it (a paged store's next window) sees them.
    unsigned char fromFile[17] = {};
    // Reading 17 bytes shows the written bytes end exactly where memset stopped.
    ASSERT_EQ(pread(file.Fd(), fromFile, 17, 0), 17);
    EXPECT_EQ(fromFile[0], 0xAB);
    EXPECT_EQ(fromFile[15], 0xAB);
    EXPECT_EQ(fromFile[16], 0);
    EXPECT_TRUE(platform::UnmapMemory(p, platform::kAllocationGranularity));
    p = static_cast<unsigned char*>(platform::MapMemory(platform::kAllocationGranularity, file.Fd()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0xAB);
    EXPECT_EQ(p[16], 0);
    EXPECT_TRUE(platform::UnmapMemory(p, platform::kAllocationGranularity));
    EXPECT_EQ(platform::MapMemory(0, -1), nullptr);
}

}  // namespace

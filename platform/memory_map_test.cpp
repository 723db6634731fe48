#include "platform/memory_map.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(platform::UnmapMemory(p, platform::kAllocationGranularity));
    EXPECT_EQ(platform::MapMemory(0, -1), nullptr);
}

}  // namespace

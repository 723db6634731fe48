// The fixed key and scrambling constants of the profile store. Every program and tool that reads or
// writes profiles uses these; changing any of them makes existing profiles unreadable.
#pragma once

#include <array>
#include <cstdint>

namespace setup {

// The key every program of the family passes when it opens a profile.
constexpr std::uint32_t kProfileKey = 0xA3BA4BB6u;

// The scrambler's multipliers are sums of two entries each (entries 5 and 3, and 7 and 1). Both sums
// are 5 modulo 8, so the multiplied state never falls to a short cycle.
constexpr std::array<std::uint32_t, 10> kScrambleTable = {
    0x8FA0B2FBu, 0x0A2B4234u, 0x65AC65AEu, 0x90788448u, 0xD64E1200u,
    0x97CF6E45u, 0x8B87D7B7u, 0x2AF7B479u, 0x73B6D9C5u, 0x9B8C8B33u,
};

}  // namespace setup

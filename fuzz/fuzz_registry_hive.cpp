// The registry store's hive files: any hive is read through the registry's functions, and a change
// written into it keeps what could be read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "platform/registry.h"
#include "platform/system_folders.h"

using platform::RegistryHive;
using platform::RegistryKey;

namespace {

// Keys below `path` (depth-first) with some of their values read. Every call reads the hive afresh, so
// the walk is bounded to keep an input quick.
void Walk(const std::string& path, int depth, std::size_t& seen) {
    RegistryKey key;
    if (!key.Open(RegistryHive::CurrentUser, path)) abort();  // listed keys exist
    std::size_t values = 0;
    for (const std::string& name : key.ValueNames()) {
        if (++values > 4) break;
        std::string text;
        std::uint32_t number = 0;
        if (!key.HasValue(name)) abort();
        key.ReadString(name, text);
        key.ReadNumber(name, number);
    }
    if (depth >= 3) return;
    for (const std::string& sub : key.SubKeyNames()) {
        if (++seen > 12) return;
        Walk(path.empty() ? sub : path + "\\" + sub, depth + 1, seen);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SHEENOVA_ROOT", fuzz::ScratchFolder().c_str(), 1);
    if (!platform::MakeFolders(platform::RegistryFolder())) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::ScratchFile("registry/HKEY_CURRENT_USER.hive", data, size);
    std::size_t seen = 0;
    Walk("", 0, seen);
    // One change in eight inputs: written, the hive keeps the value and every key it had.
    if (size > 0 && data[0] % 8 == 0) {
        RegistryKey root;
        root.Open(RegistryHive::CurrentUser, "");
        const std::vector<std::string> before = root.SubKeyNames();
        RegistryKey key;
        if (!key.Create(RegistryHive::CurrentUser, "Software\\Fuzz")) abort();
        if (!key.WriteString("Name", "va\"l%ue\n")) abort();
        std::string value;
        if (!key.ReadString("Name", value) || value != "va\"l%ue\n") abort();
        for (const std::string& name : before)
            if (!platform::RegistryKeyExists(RegistryHive::CurrentUser, name)) abort();
    }
    return 0;
}

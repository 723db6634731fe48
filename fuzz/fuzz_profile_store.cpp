// The profile store: any file is loaded (repaired where it must be), read, changed and saved without
// harm, and what it saves loads again whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_files.h"
#include "platform/ui_services.h"
#include "setup/common/crypt_profile.h"
#include "setup/common/profile_key.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetDiagnosticsOn(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first byte picks the key: the product's own, none (plain records) or another.
    const std::uint32_t keys[] = {setup::kProfileKey, 0, 0x12345678u};
    const std::uint32_t key = size > 0 ? keys[data[0] % 3] : setup::kProfileKey;
    const std::string path = fuzz::ScratchFile("title.pro", data, size);
    std::size_t records = 0;
    {
        setup::CryptProfile store;
        store.Open(path, key);
        for (const auto& [tag, value] : store.Records()) {
            if (store.Find(tag).value_or("\x01missing") == "\x01missing") abort();  // every record is found
            ++records;
        }
        char buffer[40];
        store.Get("Title", "fallback", buffer, sizeof buffer);
        store.Get("Title", nullptr, buffer, sizeof buffer);
        store.GetInt("MajorVer", 7);
        store.Dump();
        store.SetText("Title", "Sheenova Shader");
        store.SetText("MajorVer", std::string(size % 300, 'v'));
        if (!store.Close()) abort();
    }
    setup::CryptProfile again;
    again.Open(path, key);
    if (!again.Damage().empty()) abort();  // a saved store is never damaged
    if (again.Get("Title") != "Sheenova Shader") abort();
    return 0;
}

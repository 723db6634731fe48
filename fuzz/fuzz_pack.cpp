// Backup packs: any file is read, checked and, when it passes, restored into a scratch folder; nothing
// may be written outside that folder, and every clash decision is taken in turn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz/fuzz_files.h"
#include "library/pack_file.h"
#include "library/pack_restore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const std::string pack = fuzz::ScratchFile("in.asz", data, size);
    const std::string folder = fuzz::ScratchFolder() + "/restored";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    PackReader reader;
    if (reader.Open(pack)) {
        int turn = size > 0 ? data[size - 1] : 0;
        const AskClash ask = [&](const std::string& stored, const std::string&) {
            const Clash decision = static_cast<Clash>(turn++ % 5);
            // A rename takes a name once, so that the question is not asked for ever.
            return ClashAnswer{decision,
                               decision == Clash::Rename ? "copy" + std::to_string(turn) + "-" + stored : ""};
        };
        RestorePack(reader, folder, ask);
        RestorePack(reader, folder, ask);  // a second restore over the first
        // No folder is refused, never the current folder.
        const RestoreResult nowhere = RestorePack(reader, "", ask);
        if (nowhere.ok || nowhere.written != 0) abort();
    }
    // Only the pack and the restore folder may be in the scratch folder.
    for (const auto& entry : fs::directory_iterator(fuzz::ScratchFolder()))
        if (entry.path() != pack && entry.path() != folder) abort();
    return 0;
}

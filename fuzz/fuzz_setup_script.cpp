// The setup script "Installer.ini" (and the test-mode file beside the program): any file is read into
// the script model, its choices, their action lists and registry search ranges, bounded whatever it
// claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_files.h"
#include "platform/ui_services.h"
#include "setup/common/setup_folders.h"
#include "setup/common/setup_script.h"
#include "setup/installer/installer_session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetDiagnosticsOn(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchFile("Installer.ini", data, size);
    setup::SetupScript script;
    script.Read(path);
    setup::SetupCaption(script, "Title", "Portal", true);
    // One choice an input (the one past the last too): its keys and its variants' action lists.
    {
        const int n = int(size % (script.selectItems.size() + 1)) + 1;
        setup::SelectChoice choice;
        choice.Read(path, n);
        for (const char* list : {setup::kFileList, setup::kFolderList, setup::kLocalSettingsList,
                                 setup::kRegistryHklmList, setup::kRegistryHkcuList, setup::kShortcutList}) {
            const auto items = setup::ReadActionList(path, list, choice.define);
            if (items.size() > std::size_t(setup::kMaxListItems)) abort();
            for (const std::string& item : items)
                setup::CheckSourceEntry(item);
        }
        // The registry search ranges of the choice: bounded, every candidate written out.
        for (const std::string* list : {&choice.searchPlugin, &choice.searchPluginRename})
            for (const std::string& entry : setup::SplitCommas(*list)) {
                const setup::SearchRange range = setup::SearchRange::Parse(entry);
                const int count = range.Count();
                if (count > setup::kMaxSearchCandidates) abort();
                for (int i = 0; i < count; ++i)
                    range.Text(range.Candidate(i));
            }
    }
    setup::ReadRegistryPath(path, setup::kRegistryHklmList);
    setup::RemovalFonts fonts;
    fonts.Read(path);
    // The same bytes as the test-mode file beside the program.
    fuzz::ScratchFile(setup::kTestModeFile, data, size);
    const setup::SetupFolders folders = setup::DetermineFolders(fuzz::ScratchFolder());
    if (!folders.testMode) abort();
    return 0;
}

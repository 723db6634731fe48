// Page text files and their expansion: any file is split into pages, and any page text expands to a
// bounded text, with values that name variables (their own included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_files.h"
#include "setup/common/installer_pages.h"
#include "setup/common/page_expansion.h"
#include "setup/common/page_texts.h"
#include "setup/common/uninstaller_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    setup::PageTexts setupPages(setup::InstallerPages());
    setupPages.Parse(text);
    setup::PageTexts removalPages(setup::UnInstallerPages());
    removalPages.Parse(text);

    // One input in four expands with values that name variables, their own included (the expansion
    // then runs to its pass limit or its size bound); the others with plain values.
    const bool naming = size > 0 && data[0] % 4 == 0;
    setup::InstallerTextState state;
    state.variants = "AB";
    state.shortcutCount = 1;
    state.title = naming ? "Shader %PORTAL%" : "Shader";
    state.portal = naming ? "Pemberlow %TITLE%" : "Pemberlow";
    state.destination = naming ? "%DESTINATION%/x" : "/opt/Pemberlow";
    state.start = "Start";
    setup::UnInstallerTextState removal;
    removal.titleCount = 2;
    removal.portal = naming ? "%PORTAL%%PORTAL%" : "Pemberlow";
    for (const setup::PageText& page : setupPages.Pages()) {
        if (setup::ExpandInstallerText(page.heading, state).size() > setup::kMaxExpandedText) abort();
        if (setup::ExpandInstallerText(page.body, state).size() > setup::kMaxExpandedText) abort();
    }
    for (const setup::PageText& page : removalPages.Pages())
        if (setup::ExpandUnInstallerText(page.body, removal).size() > setup::kMaxExpandedText) abort();
    // The raw input as one page text too (a body is at most 8191 bytes).
    if (size <= 8191 && setup::ExpandInstallerText(text, state).size() > setup::kMaxExpandedText) abort();
    return 0;
}

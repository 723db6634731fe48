// Profile documents: any text is read, listed, changed and written without harm, and the written text
// reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "platform/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    platform::ProfileDocument doc;
    doc.SetText(std::string(fuzz::Text(data, size)));
    std::set<std::string> listed;  // a name repeated in many headers is listed once
    for (const std::string& section : doc.SectionNames()) {
        if (!listed.insert(section).second) continue;
        for (const std::string& key : doc.KeyNames(section)) {
            doc.GetString(section, key, "fallback");
            doc.GetInt(section, key, -1);
            if (!doc.HasKey(section, key)) abort();  // every listed key is found
        }
    }
    const std::string text = doc.Text();
    platform::ProfileDocument again;
    again.SetText(text);
    if (again.Text() != text) abort();  // what is written reads back to itself

    // Changes on the document's own names, then a fresh key and section.
    const std::vector<std::string> sections = doc.SectionNames();
    if (!sections.empty()) {
        const std::string& first = sections[size % sections.size()];
        const std::vector<std::string> names = doc.KeyNames(first);
        if (!names.empty()) {
            doc.SetString(first, names.front(), " new value");
            if (doc.GetString(first, names.front(), "") != "new value") abort();
            doc.DeleteKey(first, names.back());
        }
        doc.SetString(first, "FuzzKey", "1");
        if (doc.GetString(first, "fuzzkey", "") != "1") abort();
        doc.DeleteSection(sections.back());
    }
    doc.SetString("Fuzz Section", "k", "v");
    again.SetText(doc.Text());
    if (again.Text() != doc.Text()) abort();
    return 0;
}

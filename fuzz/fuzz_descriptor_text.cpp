// The host's descriptor text (--replay): any text is parsed or refused with a reason, and whatever
// parses is written and parsed again to the same items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_files.h"
#include "host/descriptor_text.h"

namespace {

bool SameItems(const DescriptorItems& a, const DescriptorItems& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].type != b[i].type) return false;
        if (a[i].type == kPiTypeFloat) {
            const double x = a[i].AsFloat(), y = b[i].AsFloat();
            if (!(x == y || (x != x && y != y))) return false;  // NaN stays NaN
        } else if (a[i].payload != b[i].payload) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    DescriptorItems items;
    std::string error;
    if (!DescriptorFromText(std::string(fuzz::Text(data, size)), items, error)) {
        if (error.empty()) abort();  // a refusal always says why
        return 0;
    }
    std::string text;
    if (!DescriptorToText(items, text, error)) return 0;
    DescriptorItems again;
    if (!DescriptorFromText(text, again, error)) abort();  // what is written parses
    if (!SameItems(items, again)) abort();
    std::string second;
    if (!DescriptorToText(again, second, error) || second != text) abort();
    return 0;
}

// What the module tells hosts about itself before any call: the property list (kind, menu name and
// category, interface version, entry point, image modes, scripting, enable expression, layer cases) and
// the scripting terminology (every key with its name and declared type). Both are exported data.
#include <array>

#include "filter/plugin_api.h"
#include "filter/style_fields.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint32_t kKindFilter = kPiKindFilter;
constexpr char kMenuName[] = "Sheenova-Shader...";
constexpr char kCategory[] = "Sheenova-Series";
constexpr PiInterfaceVersion kInterfaceVersion = {4, 0};
constexpr char kEntryPointName[] = "ENTRYPOINT";
constexpr uint8_t kModes[4] = {0x10, 0x00, 0x00, 0x00};  // RGB colour only
constexpr uint32_t kScriptingEvent = PI_CODE('f', 'p', 'i', '1');
constexpr int16_t kTerminologyId = 16000;
constexpr char kScope[] = "fpi060822";
constexpr PiScriptingInfo kScripting = {0, kScriptingEvent, kScriptingEvent, kTerminologyId, "fpi060822"};
constexpr char kEnable[] = "in (PSHOP_ImageMode, RGBMode) ";

// Every case reads and writes the same way; cases with a selection may also write outside it.
constexpr uint8_t kCaseFlags = 6;
constexpr uint8_t kCaseFlagsWithSelection = kCaseFlags | kPiCaseWritesOutsideSelection;
constexpr PiFilterCaseInfo kFilterCases[7] = {
    {4, 4, kCaseFlags, 0},               // flat image, no selection
    {4, 4, kCaseFlagsWithSelection, 0},  // flat image with selection
    {4, 4, kCaseFlagsWithSelection, 0},  // floating selection
    {4, 4, kCaseFlags, 0},               // editable transparency, no selection
    {4, 4, kCaseFlagsWithSelection, 0},  // editable transparency with selection
    {4, 4, kCaseFlags, 0},               // preserved transparency, no selection
    {4, 4, kCaseFlagsWithSelection, 0},  // preserved transparency with selection
};

constexpr PiProperty kProperties[] = {
    {kPiVendorHost, kPiPropKind, sizeof kKindFilter, &kKindFilter},
    {kPiVendorHost, kPiPropName, sizeof kMenuName, kMenuName},
    {kPiVendorHost, kPiPropCategory, sizeof kCategory, kCategory},
    {kPiVendorHost, kPiPropVersion, sizeof kInterfaceVersion, &kInterfaceVersion},
    {kPiVendorHost, kPiPropEntryPoint, sizeof kEntryPointName, kEntryPointName},
    {kPiVendorHost, kPiPropModes, sizeof kModes, kModes},
    {kPiVendorHost, kPiPropScripting, sizeof kScripting, &kScripting},
    {kPiVendorHost, kPiPropEnable, sizeof kEnable, kEnable},
    {kPiVendorHost, kPiPropFilterCases, sizeof kFilterCases, kFilterCases},
};

constexpr uint32_t TermType(KeyType type) {
    return type == KeyType::Text ? kPiTypeText : type == KeyType::Boolean ? kPiTypeBoolean : kPiTypeInteger;
}

// The keys in scripting key order, straight from the field table.
constexpr std::array<PiTermKey, kScriptKeyCount> BuildTerms() {
    std::array<PiTermKey, kScriptKeyCount> terms{};
    for (const StyleField& field : style_field_rows::kTable)
        if (field.keyIndex >= 0) terms[field.keyIndex] = {field.name, field.code, TermType(field.type)};
    return terms;
}
constexpr std::array<PiTermKey, kScriptKeyCount> kTerms = BuildTerms();

}  // namespace

PLUGIN_EXPORT const PiPropertyList PluginPropertyList = {0, int32_t(std::size(kProperties)), kProperties};

PLUGIN_EXPORT const PiTerminology PluginTerminology = {
    0, kScriptingEvent, kScriptingEvent, kTerminologyId, kScope, kScriptKeyCount, kTerms.data()};

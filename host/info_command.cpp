/*
 * Renders a module's property list and terminology as text for the info command. Each property is
 * decoded by its key when its byte length matches the expected structure, and otherwise falls back
 * to a hex dump. Four-character codes are printed as their characters. The product line comes
 * first, then one line per property, then the terminology keys if the module has any.
 */
#include "host/info_command.h"

#include <cstdio>
#include <cstring>

#include "filter/product_version.h"

namespace {

std::string Code(uint32_t code) {
    // The top byte becomes the first character: 0x41424344 gives "ABCD".
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

template <class T>
bool Value(const PiProperty& p, T& value) {
    // Only an exact size match is copied, so a short or long property is never read as the
    // structure.
    if (!p.data || p.length != sizeof value) return false;
    std::memcpy(&value, p.data, sizeof value);
    return true;
}

std::string Hex(const PiProperty& p) {
    std::string text;
    char byte[4];
    for (uint32_t i = 0; p.data && i < p.length; ++i) {
        // Four bytes hold " ff" and its terminator; the space is left off the first byte, so the
        // bytes 1, 2, 255 print as "01 02 ff".
        std::snprintf(byte, sizeof byte, i ? " %02x" : "%02x", static_cast<const uint8_t*>(p.data)[i]);
        text += byte;
    }
    return text;
}

std::string TextValue(const PiProperty& p) {
    const char* text = static_cast<const char*>(p.data);
    // strnlen stops at the property's length, so a text without a terminator is not read past its
    // data.
    return text ? "\"" + std::string(text, strnlen(text, p.length)) + "\"" : "";
}

std::string Describe(const PiProperty& p) {
    char text[256];
    switch (p.key) {
        case kPiPropKind: {
            uint32_t kind = 0;
            if (Value(p, kind)) return Code(kind) + (kind == kPiKindFilter ? " (filter)" : "");
            break;
        }
        case kPiPropName:
        case kPiPropCategory:
        case kPiPropEntryPoint:
        case kPiPropEnable:
            return TextValue(p);
        case kPiPropVersion: {
            PiInterfaceVersion v{};
            if (!Value(p, v)) break;
            std::snprintf(text, sizeof text, "%d.%d (the plug-in interface's version)", v.major, v.minor);
            return text;
        }
        case kPiPropModes:
            return Hex(p);
        case kPiPropScripting: {
            PiScriptingInfo s{};
            if (!Value(p, s)) break;
            std::snprintf(text, sizeof text, "version %d, class %s, event %s, terminology %d, scope \"%.*s\"",
                          s.version, Code(s.classId).c_str(), Code(s.eventId).c_str(), s.terminologyId,
                          int(strnlen(s.scope, sizeof s.scope)), s.scope);
            return text;
        }
        case kPiPropFilterCases: {
            // A length that is not a whole number of case records is dumped as hex instead.
            if (!p.data || p.length % sizeof(PiFilterCaseInfo) != 0) break;
            std::string cases;
            const auto* c = static_cast<const PiFilterCaseInfo*>(p.data);
            for (uint32_t i = 0; i < p.length / sizeof(PiFilterCaseInfo); ++i) {
                std::snprintf(text, sizeof text, "%s%d/%d/%d", i ? ", " : "", c[i].inputHandling,
                              c[i].outputHandling, c[i].flags);
                cases += text;
            }
            return cases + " (input/output/flags of the seven layer cases)";
        }
        default:
            break;
    }
    return Hex(p);
}

const char* TypeName(uint32_t type) {
    // Any type other than text or boolean is shown as long.
    return type == kPiTypeText ? "text" : type == kPiTypeBoolean ? "boolean" : "long";
}

}  // namespace

std::string DescribeModule(const PluginModule& module) {
    // The product's own version first: "vers" below is the version of the interface the module speaks.
    std::string text = std::string("product  Sheenova-Shader ") + kProductVersion + "\n";
    const PiPropertyList& list = module.Properties();
    for (int i = 0; i < list.count; ++i) {
        const PiProperty& p = list.properties[i];
        text += Code(p.key) + "  " + Describe(p) + "\n";
    }
    if (const PiTerminology* terms = module.Terminology()) {
        char line[160];
        // Lines longer than the 160-byte buffer are cut short by snprintf rather than overflowing
        // it.
        std::snprintf(line, sizeof line, "terminology  %d keys, event %s, resource %d, scope \"%s\"\n",
                      terms->count, Code(terms->eventId).c_str(), terms->resourceId,
                      terms->scope ? terms->scope : "");
        text += line;
        // A null key array prints no key lines, even when the count is positive.
        for (int i = 0; terms->keys && i < terms->count; ++i) {
            const PiTermKey& k = terms->keys[i];
            std::snprintf(line, sizeof line, "  %s  %-8s %s\n", Code(k.key).c_str(), TypeName(k.type),
                          k.name ? k.name : "");
            text += line;
        }
    }
    return text;
}

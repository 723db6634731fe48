/*
 * Converts descriptor items to and from a line-based text form, one "KEY TYPE VALUE" line per
 * item, so a descriptor can be saved and read back. DescriptorToText writes each item's key and
 * type as four characters and renders the payload according to the type. DescriptorFromText does
 * the reverse and rebuilds each binary payload in the same byte layout the descriptor code reads.
 * The small helpers are shared by both directions: four-character codes, escaping of text values,
 * raw bytes of a value, and strict whole-string number parsing.
 */
#include "host/descriptor_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

std::string CodeText(uint32_t code) {
    // The most significant byte comes first, so the characters appear in the same order they are
    // packed into the code.
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

uint32_t TextCode(std::string_view text) {
    return PI_CODE(text[0], text[1], text[2], text[3]);
}

// Backslash, newline and carriage return become two-character sequences, so a text value never
// breaks its line and Unescape can undo the mapping exactly.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text is rejected; for
        // example "ab\" fails.
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            // Only the three sequences that Escape produces are accepted; any other, such as "\t",
            // is an error.
            default:
                return false;
        }
    }
    return true;
}

template <class T>
std::string Bytes(const T& value) {
    // Copies the object's bytes in host order; this is the same layout the descriptor payloads
    // use.
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse succeeds only when from_chars consumes the whole text, so "12x", " 12" and an
    // empty value all fail.
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool DescriptorToText(const DescriptorItems& items, std::string& text, std::string& error) {
    std::ostringstream out;
    out << "# shaderhost descriptor: KEY TYPE VALUE\n";
    for (const DescriptorItem& item : items) {
        out << CodeText(item.key) << ' ' << CodeText(item.type) << ' ';
        switch (item.type) {
            case kPiTypeInteger:
            case kPiTypeBoolean:
                // A boolean payload is a single byte, which AsInteger reads back as 0 or 1.
                out << item.AsInteger();
                break;
            case kPiTypeCount:
                // Printed unsigned, so that counts above INT32_MAX round-trip through the uint32_t
                // parse in DescriptorFromText.
                out << uint32_t(item.AsInteger());
                break;
            case kPiTypeFloat: {
                char number[40];
                // Seventeen significant digits are enough for any double to read back to exactly
                // the same value.
                std::snprintf(number, sizeof number, "%.17g", item.AsFloat());
                out << number;
                break;
            }
            case kPiTypeEnumerated:
            case kPiTypeClass:
                out << CodeText(uint32_t(item.AsInteger()));
                break;
            case kPiTypeText:
            case kPiTypeString:
                out << Escape(item.payload);
                break;
            default:
                // Types such as unit float, alias, reference and object have no text form, so
                // writing stops at the first one.
                error = "cannot record an item of type '" + CodeText(item.type) + "'";
                return false;
        }
        out << '\n';
    }
    text = out.str();
    return true;
}

bool DescriptorFromText(const std::string& text, DescriptorItems& items, std::string& error) {
    items.clear();
    // Every line is written with its newline: a last line without one was cut off, and its value with it.
    if (!text.empty() && text.back() != '\n') {
        error = "line " + std::to_string(std::count(text.begin(), text.end(), '\n') + 1) +
                ": the file ends inside this line (it was cut short)";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Strips the CR of CRLF line endings. A carriage return inside a value is always written
        // as \r, so a bare CR can only be a line ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const char* reason) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        // "KEY TYPE" alone is 9 characters. Restoring the space lets the item pass the layout
        // check with an empty value.
        if (line.size() == 9) line += ' ';  // an empty text whose trailing space was lost
        // The key occupies columns 0 to 3 and the type columns 5 to 8, with a single space after
        // each; the value starts at column 10.
        if (line.size() < 10 || line[4] != ' ' || line[9] != ' ') return fail("expected KEY TYPE VALUE");
        DescriptorItem item;
        item.key = TextCode(std::string_view(line).substr(0, 4));
        item.type = TextCode(std::string_view(line).substr(5, 4));
        const std::string_view value = std::string_view(line).substr(10);
        switch (item.type) {
            case kPiTypeInteger:
            case kPiTypeBoolean: {
                int32_t v = 0;
                if (!ParseNumber(value, v)) return fail("not a 32-bit integer");
                // Both types are parsed as 32-bit integers. A boolean is stored as one byte
                // holding 0 or 1, so "7" becomes 1.
                item.payload = item.type == kPiTypeBoolean ? Bytes(uint8_t(v != 0)) : Bytes(v);
                break;
            }
            case kPiTypeCount: {
                uint32_t v = 0;
                if (!ParseNumber(value, v)) return fail("not a count");
                item.payload = Bytes(v);
                break;
            }
            case kPiTypeFloat: {
                double v = 0;
                if (!ParseNumber(value, v)) return fail("not a number");
                item.payload = Bytes(v);
                break;
            }
            case kPiTypeEnumerated:
            case kPiTypeClass:
                // Enumerated and class values are four-character codes stored as their 4-byte
                // packed value.
                if (value.size() != 4) return fail("expected four characters");
                item.payload = Bytes(TextCode(value));
                break;
            case kPiTypeText:
            case kPiTypeString:
                if (!Unescape(value, item.payload)) return fail("bad escape in text");
                break;
            default:
                return fail("unknown type");
        }
        items.push_back(std::move(item));
    }
    return true;
}

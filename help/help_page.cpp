/*
 * Builds the HTML help page from a text with markers of the form "<!-- controls PAGE -->" and
 * "<!-- pictures PAGE -->". A controls marker becomes a table of the editor's value rows on that
 * page, each checked against the style's fields; a pictures marker becomes figures whose PNG files
 * are embedded as base64 data URIs, taken from the list ReadHelpPictures parses. Page names
 * resolve to numbers through HelpPageNames, and the page fails unless every page got a controls
 * table.
 */
#include "help/help_page.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include "editor/value_rows.h"
#include "filter/style_fields.h"

namespace {

using editor::kValueRows;
using editor::ValueKind;
using editor::ValueRow;

// Strips spaces, tabs and carriage returns at both ends; a line of only these becomes empty.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Covers the characters that matter in element text and in double-quoted attributes, which is
// where the captions go.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

int PageIndex(const std::string& name) {
    const std::vector<std::string>& names = HelpPageNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    // -1 for a name that is no help page.
    return -1;
}

std::string RangeText(const ValueRow& row, const StyleField& field) {
    if (row.kind == ValueKind::Picture) return "a picture file";
    if (row.kind == ValueKind::Check) return "0 or 1 (ticked)";
    // The lowest int32 as minimum marks a field with no range; otherwise a field from 0 to 100
    // reads "0 to 100".
    if (field.minimum == std::numeric_limits<int32_t>::min()) return "any whole number";
    return std::to_string(field.minimum) + " to " + std::to_string(field.maximum);
}

std::string Meaning(const StyleField& field) {
    std::string what = field.description;
    // Only an ASCII lowercase first letter is raised, e.g. "height of the relief" becomes "Height
    // of the relief.".
    if (!what.empty() && what[0] >= 'a' && what[0] <= 'z') what[0] = char(what[0] - 'a' + 'A');
    return what + ".";
}

// The table of one page's controls, in the order they are on the page.
bool ControlsTable(int page, std::string& html, std::string& error) {
    std::ostringstream out;
    out << "<table class=\"controls\">\n"
        << "<tr><th>Control</th><th>Command line</th><th>Range</th><th>Default</th><th>What it "
           "does</th></tr>\n";
    for (const ValueRow& row : kValueRows) {
        if (row.page != page) continue;
        // Each control must edit a field of the style; the first one that does not stops the table
        // with an error.
        const StyleField* field = FindFieldByName(row.key);
        if (!field) {
            error = std::string("the editor's control \"") + row.caption + "\" edits " + row.key +
                    ", which is no field of the style";
            return false;
        }
        out << "<tr><td>" << Escaped(row.caption) << "</td><td><code>" << field->name << "</code></td><td>"
            << Escaped(RangeText(row, *field)) << "</td><td>"
            << (field->IsText() ? std::string("none") : std::to_string(field->defaultValue)) << "</td><td>"
            << Escaped(Meaning(*field)) << "</td></tr>\n";
    }
    out << "</table>";
    html = out.str();
    return true;
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // n is 3 for full groups and 1 or 2 for the last one; the missing bytes count as zero.
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? uint8_t(bytes[i + k]) : 0);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[group >> (18 - 6 * k) & 63] : '=';
    }
    return out;
}

bool Figures(int page, const std::vector<HelpPicture>& pictures, const std::string& folder, std::string& html,
             std::string& error) {
    std::ostringstream out;
    out << "<div class=\"pictures\">";
    for (const HelpPicture& p : pictures) {
        // Only the pictures listed for this page go in, in the order of the list.
        if (PageIndex(p.page) != page) continue;
        std::ifstream file(folder + "/" + p.file, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        // An unreadable or empty file fails the whole page rather than leaving a broken figure.
        if (!file || bytes.str().empty()) {
            error = "cannot read the picture " + folder + "/" + p.file;
            return false;
        }
        out << "\n<figure><img src=\"data:image/png;base64," << Base64(bytes.str()) << "\" alt=\""
            << Escaped(p.caption) << "\"><figcaption>" << Escaped(p.caption) << "</figcaption></figure>";
    }
    out << "\n</div>";
    html = out.str();
    return true;
}

}  // namespace

// The position of a name in this list is the page number that PageIndex returns and ControlsTable
// compares with each row's page.
const std::vector<std::string>& HelpPageNames() {
    static const std::vector<std::string> names = {"shape",       "material", "texture",
                                                   "environment", "lighting", "setting"};
    return names;
}

bool ReadHelpPictures(const std::string& text, std::vector<HelpPicture>& pictures, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    // Lines are counted from 1, so errors name the line as an editor shows it.
    for (int number = 1; std::getline(lines, line); ++number) {
        // Blank lines and lines starting with '#' after leading blanks are skipped.
        if (Trimmed(line).empty() || Trimmed(line)[0] == '#') continue;
        std::vector<std::string> parts;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '|');)
            parts.push_back(Trimmed(cell));
        // getline drops a last empty cell, so a line with five cells, or with a trailing '|' and
        // no settings, gets an empty settings cell.
        if (parts.size() == 5) parts.emplace_back();
        const auto wrong = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (parts.size() != 6)
            return wrong("expected PAGE | FILE | CAPTION | OBJECT | STYLE | KEY=VALUE ...");
        if (PageIndex(parts[0]) < 0) return wrong("'" + parts[0] + "' is no page of the help");
        HelpPicture picture{parts[0], parts[1], parts[2], parts[3], parts[4], {}};
        std::istringstream settings(parts[5]);
        // Settings are separated by blanks, so a value cannot hold spaces.
        for (std::string setting; settings >> setting;) {
            if (setting.find('=') == std::string::npos) return wrong("'" + setting + "' is not KEY=VALUE");
            picture.settings.push_back(setting);
        }
        if (picture.file.empty() || picture.object.empty() || picture.style.empty())
            return wrong("a picture needs a file, an object and a style (- for none)");
        // Pictures are appended to what `pictures` already holds; on an error, those from earlier
        // lines stay in it.
        pictures.push_back(picture);
    }
    return true;
}

bool MakeHelpPage(const std::string& text, const std::vector<HelpPicture>& pictures,
                  const std::string& pictureFolder, std::string& page, std::string& error) {
    static const std::string kOpen = "<!-- ", kClose = " -->";
    std::vector<bool> listed(HelpPageNames().size(), false);
    page.clear();
    std::size_t at = 0;
    while (true) {
        // Markers are found left to right from `at`, the end of the last one handled; the text
        // between them is copied unchanged.
        const std::size_t start = text.find(kOpen, at);
        if (start == std::string::npos) break;
        const std::size_t end = text.find(kClose, start);
        // A marker without its closing " -->" ends the scan, and the rest of the text is copied as
        // it is.
        if (end == std::string::npos) break;
        std::istringstream words(text.substr(start + kOpen.size(), end - start - kOpen.size()));
        std::string what, name, rest;
        words >> what >> name;
        // Anything other than exactly two words starting with controls or pictures is an ordinary
        // comment.
        if ((what != "controls" && what != "pictures") || name.empty() || (words >> rest)) {
            page += text.substr(at, end + kClose.size() - at);  // a comment of the text itself
            at = end + kClose.size();
            continue;
        }
        const int index = PageIndex(name);
        // A marker with a known keyword but an unknown page fails the whole page.
        if (index < 0) {
            error = "the marker \"" + what + " " + name + "\" names no page of the help";
            return false;
        }
        std::string html;
        if (what == "controls") {
            if (!ControlsTable(index, html, error)) return false;
            // Only controls markers count toward the check at the end; a page may have pictures
            // without them.
            listed[std::size_t(index)] = true;
        } else if (!Figures(index, pictures, pictureFolder, html, error)) {
            return false;
        }
        page += text.substr(at, start - at) + html;
        at = end + kClose.size();
    }
    page += text.substr(at);
    // Every help page must have had its controls table; a missing one is reported by naming the
    // first such page.
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (!listed[i]) {
            error = "the controls of the page " + HelpPageNames()[i] + " are not listed";
            return false;
        }
    return true;
}

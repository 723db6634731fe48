/*
 * Resolves the names the command line gives for style fields, and describes those fields. FindKey
 * tries exact matches in a fixed order: field name or dotted place, then the bare style-file key.
 * Only when both fail does it fall back to a fuzzy search that scores every name of every field
 * with Unlikeness and keeps the nearest few as suggestions. ClosestNames applies the same scoring
 * and threshold to any list of candidates, and DidYouMean turns either result into a hint.
 * KeysListing builds the `shaderhost keys` table, with TypeText, RangeText, DefaultText and
 * FileLocation filling its columns.
 */
#include "host/style_keys.h"

#include <algorithm>
#include <cstdio>

namespace {

// Only ASCII capitals are folded; every other byte, including parts of UTF-8 sequences, is
// compared as it is.
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = Fold(c);
    return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return Folded(a) == Folded(b);
}

// Edits between two names: insertions, deletions, replacements and swaps of neighbours, letters folded.
std::size_t Distance(std::string_view a, std::string_view b) {
    const std::string x = Folded(a), y = Folded(b);
    // d[i][j] holds the edits between the first i letters of x and the first j letters of y; row
    // and column 0 count one deletion per letter.
    std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
    for (std::size_t i = 0; i <= x.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= y.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i)
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours costs one edit instead of two replacements, so "Hieght" against
            // "Height" gives 1, not 2.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}

// How unlike `name` a candidate is; a candidate that contains the name (of three letters or more)
// counts as one slip away, so that "shadow" finds the shadow keys.
std::size_t Unlikeness(std::string_view name, std::string_view candidate) {
    const std::size_t distance = Distance(name, candidate);
    // Names shorter than three letters skip this rule, since a letter or two would be contained in
    // most candidates. Example: "shadow" against a key like "ShadowDepth" has distance 5 but
    // scores 1.
    if (name.size() >= 3 && Folded(candidate).find(Folded(name)) != std::string::npos)
        return std::min<std::size_t>(distance, 1);
    return distance;
}

bool CloseEnough(std::string_view name, std::size_t unlikeness) {
    // The allowance grows by one for every three letters, and is never below one: a 6-letter name
    // may be 2 edits off, while a 2-letter name may be only 1 off.
    return unlikeness <= std::max<std::size_t>(1, name.size() / 3);
}

std::string Dotted(const StyleField& field) {
    return std::string(field.section) + "." + field.key;
}

// A style-file key alone names a field only when no other field has the same key.
bool KeyIsUnique(const StyleField& field) {
    // The field itself always matches its own key, so the count is at least 1 and unique means
    // exactly 1.
    int count = 0;
    for (const StyleField* other : SettableFields())
        if (SameIgnoringCase(other->key, field.key)) ++count;
    return count == 1;
}

// The names that stand for a field, the field name first.
std::vector<std::string> NamesOf(const StyleField& field) {
    std::vector<std::string> names = {field.name, Dotted(field)};
    // The bare key is offered only when it adds a new name and FindKey would accept it alone, so
    // suggestions never name something that is then rejected.
    if (!SameIgnoringCase(field.key, field.name) && KeyIsUnique(field)) names.push_back(field.key);
    return names;
}

std::string DefaultText(const StyleField& field) {
    return field.IsText() ? "(none)" : std::to_string(field.defaultValue);
}

}  // namespace

std::vector<const StyleField*> SettableFields() {
    std::vector<const StyleField*> fields;
    for (const StyleField& field : kStyleFields)
        fields.push_back(&field);
    return fields;
}

// Matches on field name or dotted place come before bare keys, so a field name that equals another
// field's bare key finds the named field.
const StyleField* FindKey(std::string_view name, std::string& error) {
    const std::vector<const StyleField*> fields = SettableFields();
    for (const StyleField* field : fields)
        if (SameIgnoringCase(name, field->name) || SameIgnoringCase(name, Dotted(*field))) return field;
    std::vector<const StyleField*> byKey;
    for (const StyleField* field : fields)
        if (SameIgnoringCase(name, field->key)) byKey.push_back(field);
    if (byKey.size() == 1) return byKey[0];
    // An ambiguous bare key is an error rather than a guess; the message lists each section with
    // its field name, joined as "A, B or C".
    if (byKey.size() > 1) {
        error = "'" + std::string(name) + "' is a key of " + std::to_string(byKey.size()) + " sections: ";
        for (std::size_t i = 0; i < byKey.size(); ++i)
            error += (i == 0                  ? ""
                      : i + 1 == byKey.size() ? " or "
                                              : ", ") +
                     Dotted(*byKey[i]) + " (" + byKey[i]->name + ")";
        return nullptr;
    }
    // The closest name of each field, the fields ordered by how close they come.
    struct Near {
        std::size_t unlikeness;
        std::size_t order;
        std::string name;
    };
    std::vector<Near> near;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Starting at npos lets any candidate beat it. `order` keeps the table position, which the
        // stable sort preserves among equally near fields.
        Near best{std::string::npos, i, ""};
        for (const std::string& candidate : NamesOf(*fields[i])) {
            const std::size_t u = Unlikeness(name, candidate);
            if (u < best.unlikeness) best = {u, i, candidate};
        }
        // Only each field's best name goes in, so one field is never suggested twice under
        // different names.
        if (CloseEnough(name, best.unlikeness)) near.push_back(best);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const Near& a, const Near& b) { return a.unlikeness < b.unlikeness; });
    // Only the nearest: a name one slip away is not offered with others two slips away.
    std::vector<std::string> suggestions;
    // At most three suggestions, all exactly as near as the nearest one.
    for (std::size_t i = 0; i < near.size() && i < 3 && near[i].unlikeness == near[0].unlikeness; ++i)
        suggestions.push_back(near[i].name);
    error = "unknown style key '" + std::string(name) + "'";
    const std::string hint = DidYouMean(suggestions);
    error += hint.empty() ? " (shaderhost keys lists them)" : ": " + hint;
    return nullptr;
}

std::vector<std::string> ClosestNames(std::string_view name, const std::vector<std::string>& candidates) {
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& candidate : candidates) {
        const std::size_t u = Unlikeness(name, candidate);
        if (CloseEnough(name, u)) near.emplace_back(u, candidate);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    // Duplicates are dropped because the candidates may repeat, as when a user style and a shipped
    // style share a name; the limit of three counts distinct names.
    for (std::size_t i = 0; i < near.size() && names.size() < 3 && near[i].first == near[0].first; ++i)
        if (std::find(names.begin(), names.end(), near[i].second) == names.end())
            names.push_back(near[i].second);
    return names;
}

std::string DidYouMean(const std::vector<std::string>& names) {
    if (names.empty()) return "";
    std::string text = "did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text + "?";
}

std::string FileLocation(const StyleField& field) {
    return "[" + std::string(field.section) + "] " + field.key;
}

std::string RangeText(const StyleField& field) {
    if (field.IsText()) return "a file name";
    // An integer field whose range is exactly 0..1 is shown as a flag, the same as a boolean.
    if (field.type == KeyType::Boolean || (field.minimum == 0 && field.maximum == 1)) return "0 or 1";
    if (field.minimum == style_field_rows::kIntMin && field.maximum == style_field_rows::kIntMax)
        return "any whole number";
    return std::to_string(field.minimum) + ".." + std::to_string(field.maximum);
}

const char* TypeText(const StyleField& field) {
    if (field.IsText()) return "text";
    if (field.type == KeyType::Boolean || (field.minimum == 0 && field.maximum == 1)) return "flag";
    return "integer";
}

std::string KeysListing(std::string_view filter) {
    const std::string wanted = Folded(filter);
    std::string text;
    char line[512];
    std::snprintf(line, sizeof line, "%-18s  %-7s  %-16s  %-7s  %-29s  %s\n", "KEY", "TYPE", "RANGE",
                  "DEFAULT", "STYLE FILE", "MEANING");
    text += line;
    int shown = 0;
    bool settings = false;
    for (const StyleField* field : SettableFields()) {
        const std::string place = FileLocation(*field);
        // An empty filter shows every field; otherwise the folded filter must occur in the name,
        // the "[SECTION] key" place or the description.
        if (!wanted.empty() && Folded(field->name).find(wanted) == std::string::npos &&
            Folded(place).find(wanted) == std::string::npos &&
            Folded(field->description).find(wanted) == std::string::npos)
            continue;
        std::snprintf(line, sizeof line, "%-18s  %-7s  %-16s  %-7s  %-29s  %s\n", field->name,
                      TypeText(*field), RangeText(*field).c_str(), DefaultText(*field).c_str(), place.c_str(),
                      field->description);
        text += line;
        ++shown;
        // Remembers whether any shown field is kept with the settings, so the footnote appears
        // only when it applies.
        settings = settings || field->store == FieldStore::Settings;
    }
    // With no match, even the header is dropped, so an empty result tells the caller that nothing
    // matched.
    if (shown == 0) return "";
    if (settings)
        text +=
            "\n[SETTING] keys are kept with the editor's settings (Shader.as beside the module), not in "
            "style "
            "files.\n";
    return text;
}

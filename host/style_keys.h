// The names the command line takes for style fields, and what it tells about them. A field is named by
// its field name ("Height", "Light0"), by its place in a style file ("MODEL.Height", "LIGHT.Ambient",
// "TEXTURE.Filename"; "SETTING.SizeStandard" for the settings) or by its style-file key alone where
// that key is found in one section only ("Ambient", "ColorH"); letters in any case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "filter/style_fields.h"

// Every field `--set` takes, in table order: the 59 scripting keys and the three colour-picker values
// that only style files keep.
std::vector<const StyleField*> SettableFields();

// The field `name` stands for; null with a one-line reason (an unknown name gets the closest names as
// "did you mean ...", a style-file key found in several sections names them).
const StyleField* FindKey(std::string_view name, std::string& error);

// Up to three of `candidates` closest to `name` (letters in any case), all equally near; empty when
// none is close enough to be a likely slip.
std::vector<std::string> ClosestNames(std::string_view name, const std::vector<std::string>& candidates);
// "did you mean A, B or C?" for a non-empty list, else empty.
std::string DidYouMean(const std::vector<std::string>& names);

// Where a field is kept: "[MODEL] Height"; "[SETTING] SizeStandard" for the editor's settings.
std::string FileLocation(const StyleField& field);
// "1..100", "any whole number", "0 or 1", "a file name".
std::string RangeText(const StyleField& field);
// "integer", "flag" or "text".
const char* TypeText(const StyleField& field);

// The listing of `shaderhost keys`: a header and one line a key. With a non-empty `filter` only the
// keys whose name, file place or description contains it (letters in any case).
std::string KeysListing(std::string_view filter);

// A descriptor as a text file, so that a run can be kept (--record) and repeated (--replay): one item a
// line, "KEY TYPE VALUE", KEY and TYPE as their four characters, VALUE a decimal number for long, bool
// and cnt, a number for doub, four characters for enum and type, and the text itself for TEXT and str
// with backslash, newline and carriage return written as \\, \n and \r. Lines starting with # are
// comments. Every line ends with a newline.
#pragma once

#include <string>

#include "host/host_descriptor.h"

// The text of `items`; false (with a reason) for an item type the format does not carry.
bool DescriptorToText(const DescriptorItems& items, std::string& text, std::string& error);
// The items of a text; false with the line and the reason when it is malformed or its last line has
// no newline (the file was cut short).
bool DescriptorFromText(const std::string& text, DescriptorItems& items, std::string& error);

// The help page beside the module, made at build time from its text (Shader.html.in), the editor's
// table of value controls and the field table, so that every control's caption, command-line key,
// range, default and meaning on the page are those of the program; and the list of its pictures, which
// shaderhost renders at build time from the bundled objects and the page carries inside itself (so that
// every installation of the page has them, whatever copies it).
#pragma once

#include <string>
#include <vector>

struct HelpPicture {
    std::string page;  // shape, material, texture, environment or lighting
    std::string file;  // the picture's file name beside the page
    std::string caption;
    std::string object;                 // a bundled object: Text, Logo or Badge
    std::string style;                  // a style name, or "-" for the defaults
    std::vector<std::string> settings;  // KEY=VALUE, as --set takes them
};

// The pages a marker may name, in the editor's order, the Setting dialog last.
const std::vector<std::string>& HelpPageNames();

// Reads the picture list: one picture a line, "PAGE | FILE | CAPTION | OBJECT | STYLE | KEY=VALUE ...",
// blank lines and lines starting with '#' left out. False, with the line's number and what is wrong in
// `error`, for a line that is not such a line or names no page.
bool ReadHelpPictures(const std::string& text, std::vector<HelpPicture>& pictures, std::string& error);

// The page from its text: each "<!-- controls PAGE -->" becomes the table of that page's controls, each
// "<!-- pictures PAGE -->" the figures of its pictures, read from `pictureFolder` into the page. False,
// with what is wrong in `error`, for a marker that names no page, a page whose controls are never
// listed, or a picture that cannot be read.
bool MakeHelpPage(const std::string& text, const std::vector<HelpPicture>& pictures,
                  const std::string& pictureFolder, std::string& page, std::string& error);

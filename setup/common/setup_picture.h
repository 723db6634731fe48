// The setup programs' pictures (the wizard's left picture, the titles' pictures): read through the image
// library Rastra.dl beside the running program, as every picture of the product is.
#pragma once

#include <QImage>
#include <string>

namespace setup {

// The picture in `path`, or a null image when there is none to read (the area then stays white).
QImage LoadSetupPicture(const std::string& programFolder, const std::string& path);

}  // namespace setup

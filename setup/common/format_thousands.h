// Numbers with a "," between groups of three digits, as the Destination page shows free space.
#pragma once

#include <string>

namespace setup {

class FormatThousands {
  public:
    // `width` is held between 2 and 255: the text never grows longer. With `rightAlign` the text is
    // padded on the left with blanks to that width.
    explicit FormatThousands(int width = 255, bool rightAlign = false);

    // The whole part of `number` (fraction cut off) with separators, cut at the width. A minus sign
    // comes first and is not counted as a digit.
    std::string Format(double number) const;

  private:
    int width_;
    bool rightAlign_;
};

}  // namespace setup

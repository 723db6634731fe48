/*
 * Reads a picture record for writing: Open checks it is an 8-bit or 24-bit picture of allowed
 * size, locates its rows and optional 8-bit mask, and for 8-bit pictures copies the palette and
 * tests whether it is a grey ramp. Choose picks an output layout from what a writer accepts.
 * GetRow then fills one top-down row in that layout from the bottom-up store. Open must return kOk
 * before the other two are used.
 */
#include <cstring>

#include "rastra/formats.h"

namespace rastra {

int Source::Open(const RastraRecord* record) {
    if (!record || !record->picture) return kBadArgument;
    const RastraImageDesc* picture = record->picture;
    if (picture->depth != 8 && picture->depth != 24) return kUnsupported;
    if (int code = CheckSize(picture->width, picture->height); code != kOk) return code;
    width_ = picture->width;
    height_ = picture->height;
    depth_ = picture->depth;
    picture_ = DescribedRows(picture, width_, height_, depth_, &pictureStride_);
    if (!picture_) return kMismatch;
    if (record->mask) {
        mask_ = DescribedRows(record->mask, width_, height_, 8, &maskStride_);
        if (!mask_) return kMismatch;
    }

    if (depth_ == 8) {
        // The palette lies between the 40-byte header and the rows.
        const RastraStore* store = picture->store;
        const int entries = picture->paletteEntries;
        // The count must be 0 to 256, and its 4-byte entries must end before the rows; for
        // example, 256 entries need a data offset of at least 1064.
        if (entries < 0 || entries > 256 || 40 + uint64_t(entries) * 4 > store->dataOffset) return kMismatch;
        // Entries past the count stay zero, so a palette of fewer than 256 entries is never taken
        // for grey.
        palette_.fill(0);
        std::memcpy(palette_.data(), store->base + 40, size_t(entries) * 4);
        grey_ = true;
        for (int i = 0; i < 256 && grey_; ++i) {
            const uint8_t* e = palette_.data() + i * 4;
            // Grey means every entry i holds i in its three colour bytes; the fourth byte is
            // ignored.
            grey_ = e[0] == i && e[1] == i && e[2] == i;
        }
    }
    return kOk;
}

Layout Source::Choose(bool canPalette, bool canAlpha) const {
    const bool alpha = canAlpha && HasMask();
    // In a grey ramp an index equals its grey value, so indexes are written directly as grey.
    if (depth_ == 8 && grey_) return alpha ? Layout::GreyAlpha : Layout::Grey;
    if (depth_ == 8 && canPalette && !alpha) return Layout::Index;
    return alpha ? Layout::Rgba : Layout::Rgb;
}

void Source::GetRow(int y, Layout layout, uint8_t* out) const {
    // The store is bottom-up; for example, with a height of 10, row 0 is store row 9.
    const int row = height_ - 1 - y;
    const uint8_t* in = picture_ + pictureStride_ * row;
    const uint8_t* mask = mask_ ? mask_ + maskStride_ * row : nullptr;
    const int channels = Channels(layout);
    for (int x = 0; x < width_; ++x, out += channels) {
        if (layout == Layout::Index || layout == Layout::Grey || layout == Layout::GreyAlpha) {
            out[0] = in[x];  // 8-bit pictures only
        } else {
            // Colour comes in BGR order, through the palette's 4-byte entries for 8-bit pictures
            // or as 3 bytes a pixel for 24-bit ones, and is written as RGB.
            const uint8_t* bgr = depth_ == 8 ? palette_.data() + in[x] * 4 : in + x * 3;
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
        }
        // Alpha is always the last channel, opaque when there is no mask.
        if (HasAlpha(layout)) out[channels - 1] = mask ? mask[x] : 255;
    }
}

}  // namespace rastra

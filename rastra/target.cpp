/*
 * Receives a decoded image into a caller's record. Begin checks the shape. In info-only mode it
 * fills in only the dimensions and depths and returns kInfoOnly. Otherwise it locates the picture
 * rows and any mask rows, and in both modes it fills the palette and transparency of 8-bit
 * pictures. PutRow then converts each top-down row from the chosen layout into the bottom-up
 * store, putting colour in BGR order and alpha into the mask. ColourRow hands out a picture row to
 * be filled directly. Both ignore rows out of range and do nothing until a full Begin has
 * succeeded.
 */
#include <cstring>

#include "rastra/formats.h"

namespace rastra {

int Target::Begin(const Shape& shape) {
    if (!record_ || !record_->picture) return kBadArgument;
    if (int code = CheckSize(shape.width, shape.height); code != kOk) return code;
    const int depth = PictureDepth(shape.layout);
    const bool alpha = HasAlpha(shape.layout);
    RastraImageDesc* picture = record_->picture;
    RastraImageDesc* mask = record_->mask;

    if (infoOnly_) {
        picture->width = shape.width;
        picture->height = shape.height;
        picture->depth = depth;
        if (mask) {
            mask->width = shape.width;
            mask->height = shape.height;
            mask->depth = alpha ? 8 : 0;  // 0 tells the caller the file has no mask
        }
    } else {
        picture_ = DescribedRows(picture, shape.width, shape.height, depth, &pictureStride_);
        if (!picture_) return kMismatch;
        if (mask) {
            mask_ = DescribedRows(mask, shape.width, shape.height, 8, &maskStride_);
            if (!mask_) return kMismatch;
        }
    }

    // 8-bit pictures carry their palette: the file's, or the grey ramp for grey files.
    record_->paletteValid = 0;
    record_->transparencyValid = 0;
    if (depth == 8) {
        if (shape.layout == Layout::Grey) {
            for (int i = 0; i < 256; ++i) {
                uint8_t* entry = record_->palette + i * 4;
                // The grey ramp maps each index to the same grey value, with a zero fourth byte.
                entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
                entry[3] = 0;
            }
        } else {
            // Other 8-bit layouts take the whole palette from the shape, BGRx entries as read.
            std::memcpy(record_->palette, shape.palette.data(), sizeof record_->palette);
        }
        record_->paletteValid = 1;
        if (shape.transparency) {
            std::memcpy(record_->transparency, shape.alpha.data(), sizeof record_->transparency);
            record_->transparencyValid = 1;
        }
    }

    // Info mode stops here with the row pointers unset, so PutRow and ColourRow stay inert.
    if (infoOnly_) return kInfoOnly;
    layout_ = shape.layout;
    width_ = shape.width;
    height_ = shape.height;
    return kOk;
}

void Target::PutRow(int y, const uint8_t* row) {
    // Rows outside the image are ignored, so a decoder cannot write past the store.
    if (!picture_ || y < 0 || y >= height_) return;
    // Stores are bottom-up: the top row of the file is the last row of the store.
    uint8_t* out = picture_ + pictureStride_ * (height_ - 1 - y);
    uint8_t* mask = mask_ ? mask_ + maskStride_ * (height_ - 1 - y) : nullptr;
    const int w = width_;
    switch (layout_) {
        case Layout::Index:
        case Layout::Grey:
            // One byte a pixel is copied unchanged into the 8-bit store.
            std::memcpy(out, row, w);
            break;
        case Layout::GreyAlpha:
            for (int x = 0; x < w; ++x, out += 3) {
                // Grey+alpha goes into a 24-bit picture, with the grey value repeated in all three
                // bytes.
                out[0] = out[1] = out[2] = row[x * 2];
                if (mask) mask[x] = row[x * 2 + 1];
            }
            break;
        case Layout::Rgb:
            for (int x = 0; x < w; ++x, out += 3, row += 3) {
                // RGB becomes the store's BGR order.
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
            }
            break;
        case Layout::Rgba:
            for (int x = 0; x < w; ++x, out += 3, row += 4) {
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
                if (mask) mask[x] = row[3];
            }
            break;
    }
    // A file without alpha is opaque everywhere.
    if (mask && !HasAlpha(layout_)) std::memset(mask, 255, w);
}

uint8_t* Target::ColourRow(int y) {
    if (!picture_ || y < 0 || y >= height_) return nullptr;
    // Only colour is written through this row, so its mask row is made opaque here.
    if (mask_) std::memset(mask_ + maskStride_ * (height_ - 1 - y), 255, width_);
    return picture_ + pictureStride_ * (height_ - 1 - y);
}

}  // namespace rastra

/*
 * Keeps a bitmap as one block in a Vmem store: a 40-byte header, then the palette, then rows
 * padded to four bytes, with rows_ pointing past the header and palette. Create sizes and fills
 * all three parts, and the copy, load and conversion routines rebuild the image through it. Pixel
 * passes row changes to the progress reporter. OpenBlock, Block and CloseBlock manage a separate
 * buffer of 2k + 1 rows, each widened by k pixels per side; it is refilled for each centre row,
 * with edges set by the boundary mode.
 */
#include "engine/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/ui_services.h"

namespace {

// Palette size follows the depth; 16, 24 and 32 bits have no palette.
int PaletteEntriesFor(int depth) {
    switch (depth) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

struct BitmapResource {
    const uint8_t* data;
    std::size_t size;
};

// A function-local static, so the table exists before any registration. It holds only pointers and
// sizes, so registered bytes must outlive every load.
std::map<int, BitmapResource>& Resources() {
    static std::map<int, BitmapResource> table;
    return table;
}

}  // namespace

void RegisterBitmapResource(int id, const uint8_t* dib, std::size_t size) {
    // Registering the same id again replaces the earlier entry.
    Resources()[id] = {dib, size};
}

IMAGE::IMAGE(int mode) : mode_(mode) {
    store_.Init(mode);
}

IMAGE::~IMAGE() = default;

void IMAGE::Destroy() {
    store_.Clear();
    hasContent_ = false;
    width_ = height_ = depth_ = stride_ = paletteEntries_ = 0;
    bytesPerPixel_ = 1;
    rows_ = nullptr;
    lastRow_ = -1;
}

void IMAGE::Create(int width, int height, int depth) {
    Destroy();
    CloseBlock();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    depth_ = depth;
    bytesPerPixel_ = std::max(depth / 8, 1);
    // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits use 9 bytes but take a
    // stride of 12.
    stride_ = static_cast<int>((int64_t(width_) * depth + 31) / 32 * 4);
    paletteEntries_ = PaletteEntriesFor(depth);
    dpi_ = 100;
    if (store_.Allocate(static_cast<std::size_t>(TotalBytes())) != 0) {
        Destroy();
        throw -1;
    }
    store_.SetRowLayout(stride_, 40 + PaletteBytes());
    MapRows();

    BitmapInfoHeader* h = Header();
    *h = BitmapInfoHeader{40, width_, height_, 1, static_cast<uint16_t>(depth), 0, 0, 3937, 3937, 0, 0};
    uint8_t* pal = Palette();
    for (int i = 0; i < paletteEntries_; ++i) {
        // Evenly spaced greys starting at 0: a 1-bit palette is 0 and 128, and a 16-entry one
        // steps by 16 up to 240.
        uint8_t v = static_cast<uint8_t>(i * 256 / paletteEntries_);
        pal[i * 4 + 0] = pal[i * 4 + 1] = pal[i * 4 + 2] = v;
        pal[i * 4 + 3] = 0;
    }
    // A zero width or height still allocates the header, but the image is left without content.
    hasContent_ = width_ >= 1 && height_ >= 1;
}

void IMAGE::MapRows() {
    uint8_t* base = store_.Whole();
    rows_ = base ? base + 40 + PaletteBytes() : nullptr;
    lastRow_ = -1;
}

BitmapInfoHeader* IMAGE::Header() {
    return reinterpret_cast<BitmapInfoHeader*>(store_.Whole());
}

uint8_t* IMAGE::Palette() {
    uint8_t* base = store_.Whole();
    return base ? base + 40 : nullptr;
}

// Returns the start of the header rather than row 0, so TotalBytes counted from it covers the
// whole bitmap.
uint8_t* IMAGE::Lock() {
    return store_.Whole();
}

void IMAGE::Release() {
    // 0 is reported only when a row was touched since the last mapping.
    bool wasOpen = lastRow_ >= 0;
    store_.Unmap();
    lastRow_ = -1;
    if (wasOpen && progress_ && progressEnabled_) progress_(0);
}

void IMAGE::SetProgressCallback(ProgressCallback callback, int start, int end, int step) {
    progress_ = std::move(callback);
    progressStart_ = start;
    progressEnd_ = end;
    progressStep_ = step;
    // Starting step + 1 below start ensures the first report passes the threshold.
    progressLast_ = start - step - 1;
}

void IMAGE::ReportRow(int y) {
    if (!progressEnabled_ || height_ <= 0) return;
    // With height 200, range 0..100 and step 10: row 0 reports 0, rows 1..18 give 1..9 and are
    // skipped, row 19 reports 10, and row 199 always reports 100.
    int value = progressStart_ + (progressEnd_ - progressStart_) * (y + 1) / height_;
    bool edge = y == 0 || y == height_ - 1;
    if (edge || std::abs(value - progressLast_) >= progressStep_) {
        progressLast_ = value;
        progress_(value);
    }
}

void IMAGE::CopyFrom(IMAGE& other) {
    if (&other == this) return;
    if (!other.HasContent()) {
        Destroy();
        return;
    }
    // The store is rebuilt only when the shape differs or the image is empty; otherwise it is
    // overwritten, header and palette included.
    if (width_ != other.width_ || height_ != other.height_ || depth_ != other.depth_ || !hasContent_)
        Create(other.width_, other.height_, other.depth_);
    std::memcpy(Lock(), other.Lock(), static_cast<std::size_t>(other.TotalBytes()));
    dpi_ = other.dpi_;
}

bool IMAGE::LoadBitmapResource(int id) {
    auto it = Resources().find(id);
    if (it == Resources().end() || it->second.size < sizeof(BitmapInfoHeader)) return false;
    BitmapInfoHeader h;
    std::memcpy(&h, it->second.data, sizeof h);
    int height = std::abs(h.height);
    if (h.width <= 0 || height == 0 || PaletteEntriesFor(h.bitCount) + 1 == 0) return false;
    Create(h.width, height, h.bitCount);
    // A clrUsed of 0 means the full palette for the depth.
    int entries = h.clrUsed ? static_cast<int>(h.clrUsed) : PaletteEntriesFor(h.bitCount);
    std::size_t need = h.size + entries * 4 + static_cast<std::size_t>(ImageBytes());
    // If the palette is larger than the one Create made, or the data is shorter than header,
    // palette and rows together, the image is left empty.
    if (entries > paletteEntries_ || it->second.size < need) {
        Destroy();
        return false;
    }
    const uint8_t* src = it->second.data + h.size;
    std::memcpy(Palette(), src, entries * 4);
    std::memcpy(rows_, src + entries * 4, static_cast<std::size_t>(ImageBytes()));
    dpi_ = static_cast<int>(h.xPelsPerMeter * 0.0254);
    return true;
}

void IMAGE::ConvertTo24() {
    if (!hasContent_ || depth_ == 24) return;
    int oldDepth = depth_;
    if (oldDepth != 1 && oldDepth != 4 && oldDepth != 8 && oldDepth != 16 && oldDepth != 32) return;
    // The old pixels are copied aside because Create below replaces this image's store.
    IMAGE source(kVmemPlain);
    source.CopyFrom(*this);
    Create(source.Width(), source.Height(), 24);
    const uint8_t* pal = source.Palette();
    for (int y = 0; y < height_; ++y) {
        const uint8_t* in = source.Pixel(y, 0);
        uint8_t* out = Pixel(y, 0);
        for (int x = 0; x < width_; ++x, out += 3) {
            if (oldDepth <= 8) {
                int perByte = 8 / oldDepth;
                // Indexed pixels are packed high bits first: at 4 bits, x = 0 is the high nibble
                // (shift 4) and x = 1 the low one (shift 0).
                int shift = 8 - oldDepth * (x % perByte + 1);
                int index = (in[x / perByte] >> shift) & ((1 << oldDepth) - 1);
                std::memcpy(out, pal + index * 4, 3);
            } else if (oldDepth == 16) {
                int v = in[x * 2] | (in[x * 2 + 1] << 8);
                // 16-bit pixels are little-endian, with five bits each of blue (lowest), green and
                // red, stretched to 0..255; for example, 16 becomes 131.
                out[0] = static_cast<uint8_t>((v & 31) * 255 / 31);
                out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
                out[2] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
            } else {
                std::memcpy(out, in + x * 4, 3);
            }
        }
    }
}

void IMAGE::Fill24(int red, int green, int blue) {
    if (!hasContent_ || depth_ != 24) return;
    for (int y = 0; y < height_; ++y) {
        uint8_t* p = Pixel(y, 0);
        for (int x = 0; x < width_; ++x, p += 3) {
            p[0] = static_cast<uint8_t>(blue);
            p[1] = static_cast<uint8_t>(green);
            p[2] = static_cast<uint8_t>(red);
        }
    }
}

void IMAGE::Fill(uint32_t value) {
    if (!hasContent_ || (depth_ != 8 && depth_ != 16 && depth_ != 32)) return;
    for (int y = 0; y < height_; ++y) {
        uint8_t* p = Pixel(y, 0);
        for (int x = 0; x < width_; ++x) {
            if (depth_ == 8)
                p[x] = static_cast<uint8_t>(value);
            else if (depth_ == 16)
                reinterpret_cast<uint16_t*>(p)[x] = static_cast<uint16_t>(value);
            else
                reinterpret_cast<uint32_t*>(p)[x] = value;
        }
    }
}

uint8_t* IMAGE::OpenBlock(int k, int boundMode) {
    CloseBlock();
    numBlockNeighbor_ = std::max(k, 0);
    modeBlockBound_ = boundMode;
    blockCentre_ = -1;
    // For example, with k = 2, width 10 and 24 bits, rows of 14 pixels take 44 bytes, and the
    // 5-row buffer takes 220 bytes.
    blockRowLength_ = static_cast<int>((int64_t(width_ + 2 * numBlockNeighbor_) * depth_ + 31) / 32 * 4);
    block_ = std::make_unique<Vmem>();
    block_->Init(kVmemPlain);
    if (block_->Allocate(std::size_t(blockRowLength_) * (2 * numBlockNeighbor_ + 1)) != 0) {
        block_.reset();
        throw -1;
    }
    // Pixel 0 of the centre row, past k buffer rows and k margin pixels: 94 bytes into the buffer
    // in the example above.
    blockOrigin_ = block_->Whole() + std::size_t(blockRowLength_) * numBlockNeighbor_ +
                   std::size_t(numBlockNeighbor_) * bytesPerPixel_;
    return blockOrigin_;
}

void IMAGE::CloseBlock() {
    block_.reset();
    blockOrigin_ = nullptr;
    blockCentre_ = -1;
    blockRows_.clear();
}

void IMAGE::Block(int cy) {
    const int k = numBlockNeighbor_;
    // Sub-byte depths cannot be widened pixel by pixel, so the buffer is left as it is.
    if (!blockOrigin_ || !hasContent_ || depth_ < 8) {
        platform::Diagnostic(
            "Block buffer exception!\ncy:%d ModeBlockBound:%d NumBlockNeighbor:%d BlockOrigin:%d ux:%d uy:%d",
            cy, modeBlockBound_, k, blockOrigin_ ? 1 : 0, bytesPerPixel_, blockRowLength_);
        return;
    }
    auto mapRow = [&](int r) {
        // In mirror mode with height 10, row -2 becomes 2, row 10 becomes 9 and row 11 becomes 8.
        // Wrap adds or subtracts one height, and the final clamp handles clamp mode and any row
        // still out of range.
        if (modeBlockBound_ == kBoundMirror) {
            if (r < 0)
                r = -r;
            else if (r >= height_)
                r = 2 * height_ - r - 1;
        } else if (modeBlockBound_ == kBoundWrap) {
            if (r < 0)
                r = height_ + r;
            else if (r >= height_)
                r = r - height_;
        }
        return std::clamp(r, 0, height_ - 1);
    };
    const int bpp = bytesPerPixel_;
    const std::size_t rowBytes = std::size_t(width_) * bpp;
    const std::size_t span = std::size_t(blockRowLength_);
    uint8_t* first = blockOrigin_ - span * k;  // pixel 0 of buffer row -k
    // Rows held for the previous centre are taken from the buffer, not the image: a caller that
    // rewrites rows as it goes still sees them as they were.
    std::vector<int> held;
    held.swap(blockRows_);
    // The old buffer is copied whole because rows are rewritten in place below, and a later row
    // may need an earlier buffer row's previous content.
    if (!held.empty())
        blockSnapshot_.assign(first - std::size_t(k) * bpp,
                              first - std::size_t(k) * bpp + span * (2 * k + 1));
    blockRows_.resize(2 * k + 1);
    for (int i = -k; i <= k; ++i) {
        int r = mapRow(cy + i);
        blockRows_[i + k] = r;
        uint8_t* dst = first + span * (i + k);
        int j = 0;
        while (j < int(held.size()) && held[j] != r)
            ++j;
        if (j < int(held.size()))
            std::memcpy(dst, blockSnapshot_.data() + span * j + std::size_t(k) * bpp, rowBytes);
        else
            std::memcpy(dst, Pixel(r, 0), rowBytes);
        uint8_t* right = dst + rowBytes;
        // Margin pixel t on each side: mirror repeats the edge (-1 takes pixel 0, -2 takes pixel
        // 1), wrap takes pixels from the far end, and clamp copies the edge pixel.
        for (int t = 0; t < k; ++t) {
            int l, rr;
            if (modeBlockBound_ == kBoundMirror) {
                l = std::min(t, width_ - 1);
                rr = std::max(width_ - 1 - t, 0);
            } else if (modeBlockBound_ == kBoundWrap) {
                l = ((width_ - 1 - t) % width_ + width_) % width_;
                rr = t % width_;
            } else {
                l = 0;
                rr = width_ - 1;
            }
            std::memcpy(dst - std::size_t(t + 1) * bpp, dst + std::size_t(l) * bpp, bpp);
            std::memcpy(right + std::size_t(t) * bpp, dst + std::size_t(rr) * bpp, bpp);
        }
    }
    blockCentre_ = cy;
}

#include "rastra/png_pieces.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "rastra/deflate_blocks.h"
#include "rastra/png_filter.h"

namespace rastra {
namespace {

constexpr uint64_t kPieceBytes = uint64_t(1) << 20;
constexpr size_t kChunkBytes = 65536;  // image data bytes an IDAT chunk holds at most
// libdeflate's level 7 gives files within a percent of zlib's default level (smaller on textured
// pictures) in about two thirds of its time; level 6 is faster but some 15 % larger on smooth ones.
constexpr int kLevel = 7;
// The zlib header: deflate with a 32 KiB window, the level flags of the slower levels.
constexpr uint8_t kZlibHeader[2] = {0x78, 0xDA};

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

Compressor NewCompressor() {
    return Compressor(libdeflate_alloc_compressor(kLevel), &libdeflate_free_compressor);
}

// What every piece needs to know about the picture.
struct Plan {
    const Source* source = nullptr;
    Layout layout = Layout::Rgb;
    int bpp = 3;       // bytes a pixel
    int rowBytes = 0;  // without the filter byte
    unsigned filters = 1;
    int pieceRows = 1;
    int pieces = 0;
};

struct Piece {
    std::vector<uint8_t> data;  // raw deflate output
    uint32_t adler = 1;         // of the piece's filtered bytes
    uint64_t length = 0;        // filtered bytes
    int code = kOk;
    bool done = false;
};

// Filters and compresses piece `index`. Runs on any thread: it only reads the source. Each piece is a
// deflate stream of its own (no match reaches into the piece before); all but the last are made to
// continue into the next.
void Compress(const Plan& plan, int index, Piece& piece, libdeflate_compressor* compressor) {
    const int height = plan.source->Height();
    const int first = index * plan.pieceRows;
    const int last = std::min(height, first + plan.pieceRows);
    const uint64_t filtered = uint64_t(plan.rowBytes) + 1;
    try {
        std::vector<uint8_t> previous(size_t(plan.rowBytes), 0), row(size_t(plan.rowBytes));
        std::vector<uint8_t> scratch(filtered), out(filtered * uint64_t(last - first));
        if (first > 0) plan.source->GetRow(first - 1, plan.layout, previous.data());
        for (int y = first; y < last; ++y) {
            plan.source->GetRow(y, plan.layout, row.data());
            FilterRow(row.data(), previous.data(), plan.rowBytes, plan.bpp, plan.filters,
                      out.data() + filtered * uint64_t(y - first), scratch.data());
            std::swap(previous, row);
        }
        piece.length = out.size();
        piece.adler = libdeflate_adler32(1, out.data(), out.size());

        const size_t bound = libdeflate_deflate_compress_bound(compressor, out.size());
        // Room for the stored block a joinable piece ends with, so that it needs no new buffer.
        piece.data.reserve(bound + 8);
        piece.data.resize(bound);
        const size_t size =
            libdeflate_deflate_compress(compressor, out.data(), out.size(), piece.data.data(), bound);
        piece.data.resize(size);
        if (size == 0 || (last < height && !MakeJoinable(piece.data, piece.length)))
            piece.code = kWriteFailed;
    } catch (const std::bad_alloc&) {
        piece.code = kNoMemory;
    }
}

void PutBig32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Writes chunks to the file and remembers whether every byte went out.
class ChunkWriter {
  public:
    // The buffer is had up front: nothing may throw while worker threads run.
    explicit ChunkWriter(FILE* file) : file_(file) { pending_.reserve(kChunkBytes); }

    void Signature() {
        static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
        Put(signature, sizeof signature);
    }
    void Chunk(const char* type, const uint8_t* data, size_t size) {
        uint8_t head[8];
        PutBig32(head, uint32_t(size));
        std::copy(type, type + 4, head + 4);
        uLong crc = crc32(0, head + 4, 4);
        if (size > 0) crc = crc32(crc, data, uInt(size));
        uint8_t tail[4];
        PutBig32(tail, uint32_t(crc));
        Put(head, 8);
        Put(data, size);
        Put(tail, 4);
    }
    // Image data is gathered into IDAT chunks of kChunkBytes.
    void Data(const uint8_t* data, size_t size) {
        while (size > 0) {
            const size_t n = std::min(size, kChunkBytes - pending_.size());
            pending_.insert(pending_.end(), data, data + n);
            data += n;
            size -= n;
            if (pending_.size() == kChunkBytes) FlushData();
        }
    }
    void FlushData() {
        if (!pending_.empty()) Chunk("IDAT", pending_.data(), pending_.size());
        pending_.clear();
    }
    bool Ok() const { return ok_; }

  private:
    void Put(const uint8_t* data, size_t size) {
        if (ok_ && size > 0 && std::fwrite(data, 1, size, file_) != size) ok_ = false;
    }

    FILE* file_;
    bool ok_ = true;
    std::vector<uint8_t> pending_;
};

void WriteHeader(ChunkWriter& out, const Source& source, Layout layout) {
    out.Signature();
    uint8_t ihdr[13];
    PutBig32(ihdr, uint32_t(source.Width()));
    PutBig32(ihdr + 4, uint32_t(source.Height()));
    ihdr[8] = 8;  // bits a sample
    ihdr[9] = uint8_t(PngColourType(layout));
    ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, not interlaced
    out.Chunk("IHDR", ihdr, sizeof ihdr);
    if (layout == Layout::Index) {
        uint8_t plte[768];
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = source.Palette().data() + i * 4;
            plte[i * 3] = e[2];
            plte[i * 3 + 1] = e[1];
            plte[i * 3 + 2] = e[0];
        }
        out.Chunk("PLTE", plte, sizeof plte);
    }
    uint8_t phys[9];
    PutBig32(phys, 3937);  // 100 dpi, in pixels a metre
    PutBig32(phys + 4, 3937);
    phys[8] = 1;
    out.Chunk("pHYs", phys, sizeof phys);
}

// The pieces between the threads: which is next to compress, which are done, how far the writing is.
class Queue {
  public:
    Queue(const Plan& plan, int window) : plan_(plan), window_(window), pieces_(size_t(plan.pieces)) {}

    // A worker thread: compresses pieces until none is left or the writer stopped.
    // One that cannot have a compressor leaves the work to the others.
    void Work() {
        const Compressor compressor = NewCompressor();
        if (!compressor) return;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || next_ >= plan_.pieces || next_ < written_ + window_; });
            if (stop_ || next_ >= plan_.pieces) return;
            CompressNext(lock, compressor.get());
        }
    }

    // The calling thread: waits for piece `index` and takes it over, compressing pieces itself while
    // it would otherwise wait.
    Piece Take(int index, libdeflate_compressor* compressor) {
        std::unique_lock lock(mutex_);
        while (!pieces_[size_t(index)].done) {
            if (next_ < plan_.pieces && next_ < written_ + window_)
                CompressNext(lock, compressor);
            else
                changed_.wait(lock);
        }
        Piece piece = std::move(pieces_[size_t(index)]);
        ++written_;
        changed_.notify_all();
        return piece;
    }

    void Stop() {
        std::lock_guard lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }

  private:
    void CompressNext(std::unique_lock<std::mutex>& lock, libdeflate_compressor* compressor) {
        const int index = next_++;
        lock.unlock();
        Piece piece;
        Compress(plan_, index, piece, compressor);
        lock.lock();
        pieces_[size_t(index)] = std::move(piece);
        pieces_[size_t(index)].done = true;
        changed_.notify_all();
    }

    const Plan& plan_;
    const int window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Piece> pieces_;
    int next_ = 0;
    int written_ = 0;
    bool stop_ = false;
};

int WriteData(ChunkWriter& out, const Plan& plan, int threads) {
    const Compressor compressor = NewCompressor();
    if (!compressor) return kNoMemory;
    Queue queue(plan, 2 * threads);
    std::vector<std::thread> workers;
    for (int i = 1; i < threads && i < plan.pieces; ++i) {
        try {
            workers.emplace_back([&queue] { queue.Work(); });
        } catch (...) {
            break;  // fewer workers; the calling thread still gets everything done
        }
    }
    out.Data(kZlibHeader, sizeof kZlibHeader);
    uLong adler = adler32(0, nullptr, 0);
    int code = kOk;
    for (int i = 0; i < plan.pieces && code == kOk; ++i) {
        const Piece piece = queue.Take(i, compressor.get());
        code = piece.code;
        out.Data(piece.data.data(), piece.data.size());
        adler = adler32_combine(adler, piece.adler, z_off_t(piece.length));
    }
    queue.Stop();
    for (std::thread& worker : workers)
        worker.join();
    uint8_t trailer[4];
    PutBig32(trailer, uint32_t(adler));
    out.Data(trailer, sizeof trailer);
    out.FlushData();
    return code;
}

}  // namespace

int PngColourType(Layout layout) {
    switch (layout) {
        case Layout::Index:
            return PNG_COLOR_TYPE_PALETTE;
        case Layout::Grey:
            return PNG_COLOR_TYPE_GRAY;
        case Layout::GreyAlpha:
            return PNG_COLOR_TYPE_GRAY_ALPHA;
        case Layout::Rgb:
            return PNG_COLOR_TYPE_RGB;
        case Layout::Rgba:
            return PNG_COLOR_TYPE_RGB_ALPHA;
    }
    return PNG_COLOR_TYPE_RGB;
}

int PieceRows(uint64_t rowBytes) {
    return int(std::max<uint64_t>(1, kPieceBytes / std::max<uint64_t>(rowBytes, 1)));
}

int WritePngPieces(const char* path, const Source& source, int threads, int pieceRows) {
    Plan plan;
    plan.source = &source;
    plan.layout = source.Choose(true, true);
    plan.bpp = Channels(plan.layout);
    plan.rowBytes = source.Width() * plan.bpp;
    plan.filters = FilterSet(plan.layout == Layout::Index, source.Width(), source.Height());
    plan.pieceRows = std::max(1, pieceRows);
    plan.pieces = (source.Height() + plan.pieceRows - 1) / plan.pieceRows;

    File file(std::fopen(path, "wb"));
    if (!file) return kOpenFailed;
    ChunkWriter out(file.get());
    WriteHeader(out, source, plan.layout);
    int code = WriteData(out, plan, std::max(1, threads));
    out.Chunk("IEND", nullptr, 0);
    if (code == kOk && !out.Ok()) code = kWriteFailed;
    if (std::fclose(file.release()) != 0 && code == kOk) code = kWriteFailed;
    return code;
}

}  // namespace rastra

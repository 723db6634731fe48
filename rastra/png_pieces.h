// The PNG writer that compresses the picture in pieces on several threads.
#pragma once

#include <cstdint>

#include "rastra/formats.h"

namespace rastra {

// The PNG colour type that holds rows of `layout`.
int PngColourType(Layout layout);

// Rows a piece holds when a filtered row is rowBytes long (filter byte included): about 1 MiB of
// filtered data, at least one row. It depends on the picture alone, so every thread count (one
// included) writes the same file.
int PieceRows(uint64_t rowBytes);

// Writes the picture as an ordinary PNG whose image data is one zlib stream made of independently
// compressed pieces of pieceRows rows each: every piece but the last ends as a full flush does, and
// their Adler-32 checksums are combined. Rows are filtered exactly as the single-threaded libpng writer
// filters them. `threads` threads compress (the calling thread among them) and the file is the same for
// every count; the calling thread writes the pieces in order, and at most two pieces a thread are held
// at once.
int WritePngPieces(const char* path, const Source& source, int threads, int pieceRows);

}  // namespace rastra

// Decoded rows handed from the thread that decodes them to a second thread that stores them, through a
// small ring of row batches, so that decoding and storing run side by side on two cores.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rastra {

class RowRelay {
  public:
    // Called on the storing thread for every row, in order, with its number counted from the first row.
    using StoreRow = std::function<void(int y, const uint8_t* row)>;

    RowRelay() = default;
    ~RowRelay() { Finish(); }
    RowRelay(const RowRelay&) = delete;
    RowRelay& operator=(const RowRelay&) = delete;

    // Has a ring of `batches` batches of `batchRows` rows of `rowBytes` bytes and starts the storing
    // thread. False when either cannot be had: the caller then stores its rows itself.
    bool Start(uint64_t rowBytes, int batchRows, int batches, StoreRow store);
    bool Running() const { return thread_.joinable(); }

    // The decoding thread: the buffer for the next row, waiting while every batch is still being
    // stored; then RowDone once the row is complete. A full batch goes over at once. Neither call
    // throws or allocates, so the decoder may leave between them by a long jump.
    uint8_t* NextRow();
    void RowDone();

    // Hands over the complete rows still held, waits until every row handed over is stored and ends
    // the thread. A row asked for but never done is not stored.
    void Finish();

  private:
    void Hand();
    void StoreBatches();

    uint64_t rowBytes_ = 0;
    int batchRows_ = 1, batches_ = 1;
    StoreRow store_;
    std::vector<uint8_t> ring_;
    std::vector<int> firstRow_, rows_;  // a ring slot's first row number and row count

    // The decoding thread's own: the batch it fills and the rows complete in it.
    int64_t filling_ = 0;
    int filled_ = 0;
    int nextRow_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t handed_ = 0;  // batches handed over
    int64_t stored_ = 0;  // batches stored
    bool finish_ = false;
    std::thread thread_;
};

}  // namespace rastra

/*
 * Passes finished rows from a decoding thread to a storing thread through a ring of `batches_`
 * slots of `batchRows_` rows each. The decoder takes a row buffer with NextRow, marks it done with
 * RowDone, and each full batch is published through Hand. StoreBatches waits on `changed_`, stores
 * a batch's rows with the lock released, then counts it stored. Start must succeed before the
 * other calls; Finish hands over any partial batch, wakes the thread and joins it. The decoder
 * waits at the first row of a batch while all `batches_` slots are still awaiting storage.
 */
#include "rastra/row_relay.h"

namespace rastra {

bool RowRelay::Start(uint64_t rowBytes, int batchRows, int batches, StoreRow store) {
    // Refusing while running keeps the ring from being resized under the storing thread.
    if (Running() || rowBytes == 0 || batchRows < 1 || batches < 1) return false;
    try {
        rowBytes_ = rowBytes;
        batchRows_ = batchRows;
        batches_ = batches;
        store_ = std::move(store);
        // The ring is one block; for example, 3-byte rows, 16 rows a batch and 2 batches give 96
        // bytes.
        ring_.resize(rowBytes * uint64_t(batchRows) * uint64_t(batches));
        firstRow_.assign(size_t(batches), 0);
        rows_.assign(size_t(batches), 0);
        // The thread starts last, once every field it reads is set.
        thread_ = std::thread(&RowRelay::StoreBatches, this);
    } catch (...) {
        // Any failure, whether allocation or thread start, drops the ring; Running stays false and
        // the caller stores rows itself.
        ring_ = {};
        return false;
    }
    return true;
}

uint8_t* RowRelay::NextRow() {
    // Batches cycle through the slots; for example, with 3 batches, batch 4 fills slot 1.
    const int slot = int(filling_ % batches_);
    if (filled_ == 0) {
        // A new batch takes the slot of the batch `batches_` before it, once that one is stored.
        std::unique_lock lock(mutex_);
        // For example, with 2 batches, batch 2 waits until batch 0 is stored, because it reuses
        // that slot.
        changed_.wait(lock, [&] { return filling_ - stored_ < batches_; });
    }
    return ring_.data() + (uint64_t(slot) * uint64_t(batchRows_) + uint64_t(filled_)) * rowBytes_;
}

void RowRelay::RowDone() {
    // A full batch goes over at once; a partial one waits for Finish.
    if (++filled_ == batchRows_) Hand();
}

void RowRelay::Hand() {
    const int slot = int(filling_ % batches_);
    // The slot's row numbers are written before `handed_` is raised under the mutex, so the
    // storing thread sees them.
    firstRow_[size_t(slot)] = nextRow_;
    rows_[size_t(slot)] = filled_;
    nextRow_ += filled_;
    filled_ = 0;
    ++filling_;
    {
        std::lock_guard lock(mutex_);
        handed_ = filling_;
    }
    changed_.notify_all();
}

void RowRelay::Finish() {
    if (!Running()) return;
    // Only rows passed to RowDone are counted in `filled_`.
    if (filled_ > 0) Hand();
    {
        std::lock_guard lock(mutex_);
        finish_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RowRelay::StoreBatches() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stored_ < handed_ || finish_; });
        // The thread leaves only once finishing is asked for and every handed batch is stored.
        if (stored_ == handed_) return;
        const int slot = int(stored_ % batches_);
        // Storing runs unlocked so the decoder can keep filling other slots; this slot is not
        // reused until `stored_` passes it.
        lock.unlock();
        const uint8_t* row = ring_.data() + uint64_t(slot) * uint64_t(batchRows_) * rowBytes_;
        for (int i = 0; i < rows_[size_t(slot)]; ++i, row += rowBytes_)
            store_(firstRow_[size_t(slot)] + i, row);
        lock.lock();
        // Counting the batch stored frees its slot and wakes a decoder waiting in NextRow.
        ++stored_;
        changed_.notify_all();
    }
}

}  // namespace rastra

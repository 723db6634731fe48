// The editor's undo history: up to 64 snapshots of the whole style record. The live record is not in
// the history until an undo puts it there, so that a redo can come back to it.
#pragma once

#include <array>

#include "filter/style_parameters.h"

namespace editor {

class UndoHistory {
  public:
    static constexpr int kSize = 64;

    // Saves `live` at the position (the oldest snapshot gives way when the history is full); the steps
    // that could have been redone are dropped.
    void Record(const StyleParameters& live);
    // Steps back: when the live record is not in the history yet, `recordLive` is called first (it
    // records it as any other step) and the position steps back over it. False when nothing is left.
    template <class RecordLive>
    bool Undo(StyleParameters& live, RecordLive&& recordLive) {
        if (position_ < 1) return false;
        if (position_ == count_) {
            recordLive();
            --position_;
        }
        --position_;
        live = snapshots_[position_];
        return true;
    }
    bool Redo(StyleParameters& live);

    bool CanUndo() const { return position_ >= 1; }
    bool CanRedo() const { return position_ < count_ - 1; }
    void Clear() { count_ = position_ = 0; }
    int Count() const { return count_; }
    int Position() const { return position_; }
    const StyleParameters& At(int i) const { return snapshots_[i]; }

  private:
    std::array<StyleParameters, kSize> snapshots_{};
    int count_ = 0;
    int position_ = 0;
};

}  // namespace editor

/*
 * Records style snapshots and steps forward through them.
 */
#include "editor/undo_history.h"

#include <algorithm>

namespace editor {

void UndoHistory::Record(const StyleParameters& live) {
    // When full, shifting drops the oldest snapshot and frees the last slot.
    if (position_ == kSize) {
        std::move(snapshots_.begin() + 1, snapshots_.end(), snapshots_.begin());
        --position_;
    }
    snapshots_[position_] = live;
    ++position_;
    count_ = position_;
}

bool UndoHistory::Redo(StyleParameters& live) {
    if (position_ >= count_ - 1) return false;
    ++position_;
    live = snapshots_[position_];
    return true;
}

}  // namespace editor

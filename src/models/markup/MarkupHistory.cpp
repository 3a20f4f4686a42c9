#include "models/markup/MarkupHistory.h"

MarkupHistory::MarkupHistory(MarkupDocument initial) {
    states_.append(std::move(initial));
}

void MarkupHistory::commit(MarkupDocument next) {
    if (next == current()) {
        return;
    }
    states_.resize(position_ + 1);
    if (savedPosition_ > position_) {
        // The saved state was undone and is now gone: no state can match it.
        savedPosition_ = -1;
    }
    states_.append(std::move(next));
    ++position_;
}

bool MarkupHistory::undo() {
    if (!canUndo()) {
        return false;
    }
    --position_;
    return true;
}

bool MarkupHistory::redo() {
    if (!canRedo()) {
        return false;
    }
    ++position_;
    return true;
}

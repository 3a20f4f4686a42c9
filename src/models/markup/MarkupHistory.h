#pragma once

#include <QList>

#include "models/markup/MarkupDocument.h"

// Every state of a document in the session, for undo and redo without limit.
// It also tells whether the current state differs from the one last saved.
class MarkupHistory {
public:
    explicit MarkupHistory(MarkupDocument initial = MarkupDocument());

    const MarkupDocument& current() const { return states_[position_]; }
    // Makes `next` the current state; what could be redone is dropped. A
    // state equal to the current one is not recorded.
    void commit(MarkupDocument next);

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ + 1 < states_.size(); }
    bool undo();
    bool redo();

    // The current state is what was saved (or copied and closed).
    void markSaved() { savedPosition_ = position_; }
    bool isModified() const { return savedPosition_ != position_; }

private:
    QList<MarkupDocument> states_;
    qsizetype position_ = 0;
    // -1 once the saved state was dropped by a new commit after undoing.
    qsizetype savedPosition_ = 0;
};

// Undo, redo and whether the markup differs from what was last saved.
#include <gtest/gtest.h>

#include "models/markup/MarkupHistory.h"

namespace {

// Documents told apart by their step start.
MarkupDocument state(int number) {
    MarkupDocument document(QSize(100, 100));
    document.setStepStart(number);
    return document;
}

// Runs `operations`: a digit commits that state, u undoes, r redoes, s marks
// the current state saved.
MarkupHistory run(const std::string& operations) {
    MarkupHistory history(state(0));
    for (const char operation : operations) {
        if (operation == 'u') {
            history.undo();
        } else if (operation == 'r') {
            history.redo();
        } else if (operation == 's') {
            history.markSaved();
        } else {
            history.commit(state(operation - '0'));
        }
    }
    return history;
}

TEST(MarkupHistoryTest, SequencesOfCommitsUndosAndRedos) {
    struct Case {
        const char* operations;
        int current;
        bool canUndo;
        bool canRedo;
        bool modified;
    };
    const Case cases[] = {
        {"", 0, false, false, false},
        {"u", 0, false, false, false},
        {"r", 0, false, false, false},
        {"1", 1, true, false, true},
        {"12u", 1, true, true, true},
        {"12uu", 0, false, true, false},
        {"12uuu", 0, false, true, false},
        {"12uur", 1, true, true, true},
        {"12uurrr", 2, true, false, true},
        // A new commit drops what could be redone.
        {"123uu4", 4, true, false, true},
        {"123uu4r", 4, true, false, true},
        {"123uu4uu", 0, false, true, false},
        // Committing the current state again records nothing, keeps the redo.
        {"12u1", 1, true, true, true},
        {"11", 1, true, false, true},
        {"0", 0, false, false, false},
        // Saved, then changed, then back to the saved state.
        {"12s", 2, true, false, false},
        {"12s3", 3, true, false, true},
        {"12s3u", 2, true, true, false},
        {"12su", 1, true, true, true},
        {"12sur", 2, true, false, false},
        // The saved state is gone once a commit replaces it: never unmodified again.
        {"12su3", 3, true, false, true},
        {"12su3u", 1, true, true, true},
        {"12su3uu", 0, false, true, true},
        // A state saved below the top outlives a commit made on top of it.
        {"12us3", 3, true, false, true},
        {"12us3u", 1, true, true, false},
        {"12us3uu", 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operations);
        const MarkupHistory history = run(c.operations);
        EXPECT_EQ(history.current(), state(c.current));
        EXPECT_EQ(history.canUndo(), c.canUndo);
        EXPECT_EQ(history.canRedo(), c.canRedo);
        EXPECT_EQ(history.isModified(), c.modified);
    }
}

TEST(MarkupHistoryTest, UndoAndRedoSayWhetherTheyMoved) {
    MarkupHistory history(state(0));
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.redo());
    history.commit(state(1));
    EXPECT_TRUE(history.undo());
    EXPECT_FALSE(history.undo());
    EXPECT_TRUE(history.redo());
    EXPECT_FALSE(history.redo());
}

TEST(MarkupHistoryTest, KeepsEveryStateWithoutLimit) {
    MarkupHistory history(state(0));
    for (int i = 1; i <= 500; ++i) {
        history.commit(state(i));
    }
    int undone = 0;
    while (history.undo()) {
        ++undone;
    }
    EXPECT_EQ(undone, 500);
    EXPECT_EQ(history.current(), state(0));
}

}  // namespace

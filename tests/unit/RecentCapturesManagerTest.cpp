/*
 * Checks a list of recent captures whose changes go through a queue. Calls to add, remove,
 * updateSavedURL and updateMetadata leave the list as it was until the test runs the scheduler,
 * and then take effect in call order. The fixture counts change signals, so most tests check the
 * resulting entries together with how often observers were told. Revealing a file is the
 * exception: it acts at once and goes straight to the fake workspace.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "doubles/FakeWorkspace.h"
#include "doubles/ManualScheduler.h"
#include "services/RecentCapturesManager.h"

namespace {

class RecentCapturesManagerTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the manager can be connected and the
    // counter starts from zero.
    RecentCapturesManagerTest() {
        QObject::connect(&manager, &RecentCapturesManager::recentCapturesChanged,
                         [this] { ++changes; });
    }

    // All captures share one picture and one time, so tests can tell them apart only by name or
    // id. Copies of one result keep its id, which is how tests put the same id in the list twice.
    CaptureResult capture(const QString& name, std::optional<QUrl> url = std::nullopt) const {
        return CaptureResult(image, std::move(url), name, QDateTime(QDate(2025, 3, 3), QTime()));
    }

    // Keeps the order of the manager's list, so index 0 is the newest entry.
    QStringList names() const {
        QStringList result;
        for (const CaptureResult& entry : manager.recentCaptures()) {
            result.append(entry.displayName());
        }
        return result;
    }

    // Adds the captures and lets the queue run, then starts counting afresh.
    void addNow(const QList<CaptureResult>& captures) {
        for (const CaptureResult& result : captures) {
            manager.add(result);
        }
        scheduler.runPending();
        // The insertions signal too. Without this reset they would count towards the changes a
        // test wants to measure.
        changes = 0;
    }

    CapturedImagePointer image = [] {
        QImage bitmap(2, 2, QImage::Format_RGB32);
        bitmap.fill(Qt::blue);
        return CapturedImage::fromImage(bitmap);
    }();
    ManualScheduler scheduler;
    FakeWorkspace workspace;
    // The manager is built from the scheduler and the workspace, so both must be declared above
    // it. Members are destroyed in reverse order, so the manager also goes before them.
    RecentCapturesManager manager{scheduler, workspace};
    int changes = 0;
};

TEST_F(RecentCapturesManagerTest, KeepsTheNewestFiveNewestFirst) {
    for (int i = 1; i <= 6; ++i) {
        manager.add(capture(QString::number(i)));
    }
    scheduler.runPending();

    EXPECT_EQ(names(), (QStringList{"6", "5", "4", "3", "2"}));
    // Six insertions give six signals. The sixth makes the list one too long, and dropping "1"
    // gives the seventh.
    EXPECT_EQ(changes, 7) << "one change per insertion, one more for the dropped entry";
}

TEST_F(RecentCapturesManagerTest, ChangesAppearOnlyOnceTheQueueRuns) {
    const CaptureResult first = capture("first");
    manager.add(first);
    EXPECT_TRUE(manager.recentCaptures().isEmpty());
    EXPECT_EQ(changes, 0);

    scheduler.runPending();
    ASSERT_EQ(names(), QStringList{"first"});
    EXPECT_EQ(manager.recentCaptures().first().id(), first.id());
    EXPECT_EQ(changes, 1);

    // Both calls stay queued until the test ends, so the entry and the count must look untouched.
    manager.remove(first.id());
    manager.updateMetadata(first.id(), QUrl::fromLocalFile("/tmp/x.png"), QString("renamed"));
    EXPECT_EQ(names(), QStringList{"first"});
    EXPECT_EQ(changes, 1);
}

TEST_F(RecentCapturesManagerTest, TakesCopiesOfItsArgumentsWhenCalled) {
    CaptureResult result = capture("as added");
    manager.add(result);
    // Made between the call and the queue run: an add that kept a reference to the caller's object
    // would list the new name.
    result.setDisplayName("changed by the caller");
    scheduler.runPending();

    EXPECT_EQ(names(), QStringList{"as added"});
}

TEST_F(RecentCapturesManagerTest, RunsCallsOfOneTurnInCallOrder) {
    const CaptureResult early = capture("early");
    const CaptureResult late = capture("late");
    const QUrl file = QUrl::fromLocalFile("/tmp/late.png");

    // Traced in order: "early" is added and gets a file, the update for "late" finds no entry,
    // "late" is added, "early" is removed, then added again at the front. That leaves "early",
    // "late".
    manager.add(early);
    manager.updateSavedURL(early.id(), file);
    // An update queued before its capture's add finds nothing to change.
    manager.updateSavedURL(late.id(), file);
    manager.add(late);
    manager.remove(early.id());
    manager.add(early);
    scheduler.runPending();

    ASSERT_EQ(names(), (QStringList{"early", "late"}));
    EXPECT_FALSE(manager.recentCaptures()[0].savedURL().has_value())
        << "the re-added copy is the caller's, without the earlier update";
    EXPECT_FALSE(manager.recentCaptures()[1].savedURL().has_value());
}

TEST_F(RecentCapturesManagerTest, RemoveTakesEveryEntryWithTheIdAndAlwaysNotifies) {
    const CaptureResult twice = capture("twice");
    // Adding an id that is already listed makes a second entry; nothing is merged or moved.
    addNow({capture("a"), twice, capture("b"), twice, capture("c")});

    // A fresh id matches no entry, yet the removal still signals once.
    manager.remove(QUuid::createUuid());
    scheduler.runPending();
    EXPECT_EQ(names(), (QStringList{"c", "twice", "b", "twice", "a"}));
    EXPECT_EQ(changes, 1);

    manager.remove(twice.id());
    scheduler.runPending();
    EXPECT_EQ(names(), (QStringList{"c", "b", "a"}));
    // Two entries went, but the removal signals once per call and not once per entry, so the count
    // goes from 1 to 2.
    EXPECT_EQ(changes, 2);
}

TEST_F(RecentCapturesManagerTest, UpdateSavedURLChangesOnlyTheFirstMatch) {
    const CaptureResult twice = capture("twice", QUrl::fromLocalFile("/tmp/old.png"));
    // Two entries with the same id; the one at index 0 was added last and is the first match.
    addNow({twice, twice});
    const QUrl moved = QUrl::fromLocalFile("/tmp/moved.png");

    manager.updateSavedURL(twice.id(), moved);
    scheduler.runPending();
    EXPECT_EQ(manager.recentCaptures()[0].savedURL(), moved);
    EXPECT_EQ(manager.recentCaptures()[1].savedURL(), twice.savedURL());
    EXPECT_EQ(changes, 1);

    // The file was deleted: the entry stays, without a file.
    manager.updateSavedURL(twice.id(), std::nullopt);
    scheduler.runPending();
    EXPECT_EQ(names(), (QStringList{"twice", "twice"}));
    EXPECT_FALSE(manager.recentCaptures()[0].savedURL().has_value());
    EXPECT_EQ(changes, 2);
}

TEST_F(RecentCapturesManagerTest, UpdateMetadataSetsTheFileAndTheNameWhenGiven) {
    struct Case {
        const char* label;
        std::optional<QUrl> url;
        std::optional<QString> name;
        QString expectedName;
        // One signal for the file, which is sent even if no file is given, and one more if a name
        // is given.
        int expectedChanges;
    };
    const QUrl renamed = QUrl::fromLocalFile("/tmp/renamed.png");
    // A name counts as given when the optional holds a value, so an empty QString replaces the old
    // name while nullopt keeps it.
    const Case cases[] = {
        {"file and name", renamed, QString("renamed"), "renamed", 2},
        {"file only", renamed, std::nullopt, "original", 1},
        {"no file, no name", std::nullopt, std::nullopt, "original", 1},
        {"empty name is a name", renamed, QString(), "", 2},
    };
    for (const Case& c : cases) {
        // Each case has its own manager but shares the fixture's scheduler. Its queue is run
        // before the manager goes out of scope, so no work is left for a destroyed object.
        RecentCapturesManager fresh(scheduler, workspace);
        int freshChanges = 0;
        QObject::connect(&fresh, &RecentCapturesManager::recentCapturesChanged,
                         [&freshChanges] { ++freshChanges; });
        const CaptureResult original = capture("original", QUrl::fromLocalFile("/tmp/a.png"));
        fresh.add(original);
        scheduler.runPending();
        freshChanges = 0;

        fresh.updateMetadata(original.id(), c.url, c.name);
        scheduler.runPending();

        ASSERT_EQ(fresh.recentCaptures().size(), 1) << c.label;
        // The URL is replaced in every case: with nullopt the entry loses "/tmp/a.png" instead of
        // keeping it.
        EXPECT_EQ(fresh.recentCaptures()[0].savedURL(), c.url) << c.label;
        EXPECT_EQ(fresh.recentCaptures()[0].displayName(), c.expectedName) << c.label;
        EXPECT_EQ(freshChanges, c.expectedChanges) << c.label;
        EXPECT_EQ(original.displayName(), "original") << "the caller's copy never changes";
    }
}

TEST_F(RecentCapturesManagerTest, ACopyTakenByAnObserverKeepsItsValues) {
    const CaptureResult original = capture("original");
    addNow({original});
    QList<QList<CaptureResult>> seen;
    // Copies the list at each signal, so later changes to the manager's entries would show up here
    // if the copies shared state with them.
    QObject::connect(&manager, &RecentCapturesManager::recentCapturesChanged,
                     [this, &seen] { seen.append(manager.recentCaptures()); });

    manager.updateMetadata(original.id(), QUrl::fromLocalFile("/tmp/b.png"), QString("renamed"));
    scheduler.runPending();

    // The update signals twice, and the first signal comes before the new name is set, so the
    // first copy still says "original".
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0][0].displayName(), "original");
    EXPECT_EQ(seen[1][0].displayName(), "renamed");
}

TEST_F(RecentCapturesManagerTest, UpdatesForADroppedCaptureDoNothing) {
    const CaptureResult oldest = capture("1");
    // The sixth add pushes out "1", so its id no longer matches an entry.
    addNow({oldest, capture("2"), capture("3"), capture("4"), capture("5"), capture("6")});

    manager.updateSavedURL(oldest.id(), QUrl::fromLocalFile("/tmp/1.png"));
    manager.updateMetadata(oldest.id(), QUrl::fromLocalFile("/tmp/1.png"), QString("back"));
    scheduler.runPending();

    EXPECT_EQ(names(), (QStringList{"6", "5", "4", "3", "2"}));
    for (const CaptureResult& entry : manager.recentCaptures()) {
        EXPECT_FALSE(entry.savedURL().has_value());
    }
    // Unlike remove, an update that finds no entry sends no signal.
    EXPECT_EQ(changes, 0);
}

TEST_F(RecentCapturesManagerTest, RevealShowsTheGivenCapturesOwnFileAtOnce) {
    // Spaces, a dot and a non-ASCII letter check that the workspace gets the plain local path and
    // not a percent-encoded URL.
    const QString path = QStringLiteral("/tmp/Clipwren/Shot at 14.05 é.png");
    const CaptureResult given = capture("shot", QUrl::fromLocalFile(path));
    addNow({given});
    // Gives the listed entry another file than the caller's copy, to show which of the two is
    // revealed.
    manager.updateSavedURL(given.id(), QUrl::fromLocalFile("/tmp/elsewhere.png"));
    scheduler.runPending();

    manager.revealInFinder(given);
    EXPECT_EQ(workspace.revealedFiles, QStringList{path});
    // Nothing was queued: the reveal had already happened when the call returned.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_EQ(manager.recentCaptures()[0].savedURL(), QUrl::fromLocalFile("/tmp/elsewhere.png"));
}

TEST_F(RecentCapturesManagerTest, RevealWithoutAFileDoesNothing) {
    manager.revealInFinder(capture("no file"));
    // Here the optional does hold a value, but the URL in it is empty. It must be treated like a
    // missing one.
    manager.revealInFinder(capture("empty url", QUrl()));
    scheduler.runPending();

    EXPECT_TRUE(workspace.revealedFiles.isEmpty());
}

}  // namespace

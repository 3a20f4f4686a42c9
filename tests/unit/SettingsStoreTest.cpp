/*
 * Checks what the settings store reads from stored preferences, what it writes back, and how it
 * works with folder bookmarks, login items and the clock. The fixture's fakes stand for everything
 * that outlives one run of the program, and each store built on them is one run. A test therefore
 * seeds the fakes, loads a store, changes it, and then looks at the raw stored values or loads a
 * second store to see what survived. Seeding has to come before loading, because the store takes
 * its values in while it is constructed.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "doubles/FakePlatform.h"
#include "services/SettingsStore.h"

namespace {

using Keys = SettingsStore::Keys;

class SettingsStoreTest : public ::testing::Test {
protected:
    // Each call builds a fresh store over the same fakes, so a second call in one test acts as a
    // restart. The earlier store may still be alive then; the new one sees only what was written
    // to the fakes.
    std::unique_ptr<SettingsStore> load() {
        return std::make_unique<SettingsStore>(fakes.preferences, fakes.folderBookmarks,
                                               fakes.loginItems, fakes.clock);
    }

    FakePlatform fakes;
};

TEST_F(SettingsStoreTest, AnEmptyStoreLoadsTheDefaults) {
    const auto settings = load();
    EXPECT_FALSE(settings->hasCompletedOnboarding());
    EXPECT_TRUE(settings->saveFolderURL().isEmpty());
    EXPECT_FALSE(settings->clipboardOnly());
    EXPECT_EQ(settings->imageFormat(), ImageFormat::png);
    EXPECT_EQ(settings->filenameFormat(), QStringLiteral("Clipwren {date} at {time}"));
    EXPECT_FALSE(settings->launchAtStartup());
    EXPECT_TRUE(settings->showNotification());
    EXPECT_TRUE(settings->captureSound());
    // Defaults live in memory only. If loading stored them, an untouched setting could no longer
    // be told from a chosen one.
    EXPECT_TRUE(fakes.preferences.values.isEmpty()) << "loading writes nothing";
    EXPECT_EQ(fakes.loginItems.registerCalls + fakes.loginItems.unregisterCalls, 0);
}

struct StoredValueCase {
    const char* key;
    // A QVariant, because some rows store bytes where text is expected, and the type alone can
    // decide the outcome.
    QVariant stored;
    const char* expected;  // the loaded property, as text
};

class SettingsStoreLoadingTest : public SettingsStoreTest,
                                 public ::testing::WithParamInterface<StoredValueCase> {};

// Turns the property behind a key into text, so one parameterized test can cover booleans, formats
// and patterns. A key without a branch here gives an empty string, so a row for a new key needs a
// new branch too, or it compares against nothing real.
QString loadedValue(const SettingsStore& settings, const QString& key) {
    const auto text = [](bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    };
    if (key == Keys::hasCompletedOnboarding) return text(settings.hasCompletedOnboarding());
    if (key == Keys::clipboardOnly) return text(settings.clipboardOnly());
    if (key == Keys::launchAtStartup) return text(settings.launchAtStartup());
    if (key == Keys::showNotification) return text(settings.showNotification());
    if (key == Keys::captureSound) return text(settings.captureSound());
    if (key == Keys::imageFormat) return ImageFormats::rawValue(settings.imageFormat());
    if (key == Keys::filenameFormat) return settings.filenameFormat();
    return {};
}

TEST_P(SettingsStoreLoadingTest, ReadsTheStoredValue) {
    const StoredValueCase& c = GetParam();
    // Written straight into the fake, past the store's setters, so that values no setter would
    // produce can be tried.
    fakes.preferences.values[QString::fromUtf8(c.key)] = c.stored;
    const auto settings = load();
    EXPECT_EQ(loadedValue(*settings, QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
}

// Each row runs as its own test on fresh fakes, so rows can't affect one another. Unusable values
// fall back to the default instead of failing: "jpg" and the bytes of "JPG" both load as PNG, and
// only the text "JPG" selects JPG. For the booleans that default to true, the exact text "false"
// turns them off, while "FALSE", "no" and "0" leave them on.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, SettingsStoreLoadingTest,
    ::testing::Values(
        // Plain booleans read true, 1 and yes in any case; anything else is false.
        StoredValueCase{"hasCompletedOnboarding", QStringLiteral("true"), "true"},
        StoredValueCase{"hasCompletedOnboarding", QStringLiteral("YES"), "true"},
        StoredValueCase{"hasCompletedOnboarding", QStringLiteral("1"), "true"},
        StoredValueCase{"hasCompletedOnboarding", QStringLiteral("garbage"), "false"},
        StoredValueCase{"clipboardOnly", QStringLiteral("True"), "true"},
        StoredValueCase{"clipboardOnly", QByteArray("\x01\x02"), "false"},
        StoredValueCase{"launchAtStartup", QStringLiteral("true"), "true"},
        // The two booleans that default to true need a stored boolean to be false.
        StoredValueCase{"showNotification", QStringLiteral("false"), "false"},
        StoredValueCase{"showNotification", QStringLiteral("no"), "true"},
        StoredValueCase{"showNotification", QStringLiteral("0"), "true"},
        StoredValueCase{"captureSound", QStringLiteral("false"), "false"},
        StoredValueCase{"captureSound", QStringLiteral("FALSE"), "true"},
        // Formats match the raw values exactly.
        StoredValueCase{"imageFormat", QStringLiteral("JPG"), "JPG"},
        StoredValueCase{"imageFormat", QStringLiteral("jpg"), "PNG"},
        StoredValueCase{"imageFormat", QStringLiteral("JPEG"), "PNG"},
        StoredValueCase{"imageFormat", QByteArray("JPG"), "PNG"},
        // Patterns are taken as stored, the empty one included; non-text is absent.
        StoredValueCase{"filenameFormat", QStringLiteral("Shot {time}"), "Shot {time}"},
        StoredValueCase{"filenameFormat", QStringLiteral(""), ""},
        StoredValueCase{"filenameFormat", QByteArray("\xff\xfe"), "Clipwren {date} at {time}"}));

TEST_F(SettingsStoreTest, EveryAssignmentIsWrittenAndAnnounced) {
    const auto settings = load();
    // The spy is attached after loading, so it counts only what the setters announce.
    QSignalSpy soundChanges(settings.get(), &SettingsStore::captureSoundChanged);

    settings->setCaptureSound(true);  // the same value still writes and notifies
    settings->setHasCompletedOnboarding(true);
    settings->setClipboardOnly(true);
    settings->setImageFormat(ImageFormat::jpg);
    // An empty pattern is a real choice and must be stored as such, not treated as a reset.
    settings->setFilenameFormat(QString());
    settings->setShowNotification(false);

    EXPECT_EQ(soundChanges.count(), 1);
    const auto& stored = fakes.preferences.values;
    EXPECT_EQ(stored.value(Keys::captureSound), QStringLiteral("true"));
    EXPECT_EQ(stored.value(Keys::hasCompletedOnboarding), QStringLiteral("true"));
    EXPECT_EQ(stored.value(Keys::clipboardOnly), QStringLiteral("true"));
    EXPECT_EQ(stored.value(Keys::imageFormat), QStringLiteral("JPG"));
    EXPECT_EQ(stored.value(Keys::filenameFormat), QString());
    // The key has to exist even though its value is empty: with the key absent, the next load
    // would bring back the default pattern.
    EXPECT_TRUE(stored.contains(Keys::filenameFormat));
    EXPECT_EQ(stored.value(Keys::showNotification), QStringLiteral("false"));

    // The second store shows that the written texts are ones the loader accepts, for example
    // "false" for a boolean that defaults to true.
    const auto reloaded = load();
    EXPECT_TRUE(reloaded->clipboardOnly());
    EXPECT_EQ(reloaded->imageFormat(), ImageFormat::jpg);
    EXPECT_EQ(reloaded->filenameFormat(), QString());
    EXPECT_FALSE(reloaded->showNotification());
}

TEST_F(SettingsStoreTest, SaveFolderIsKeptAsABookmark) {
    fakes.folderBookmarks.existingFolders = {QStringLiteral("/home/user/Shots")};
    const auto settings = load();

    // The folder is stored as the bytes the bookmark service makes for it, not as a path or URL.
    // In the fake these bytes are "bookmark:" followed by the path, which lets the tests read
    // them.
    settings->setSaveFolderURL(QUrl::fromLocalFile(QStringLiteral("/home/user/Shots")));
    EXPECT_EQ(fakes.preferences.values.value(Keys::saveFolder),
              QByteArray("bookmark:/home/user/Shots"));
    EXPECT_EQ(load()->saveFolderURL().toLocalFile(), QStringLiteral("/home/user/Shots"));

    // An empty URL means no folder is chosen. The key is removed, so the next load finds nothing
    // to resolve.
    settings->setSaveFolderURL(QUrl());
    EXPECT_FALSE(fakes.preferences.values.contains(Keys::saveFolder));
    EXPECT_TRUE(load()->saveFolderURL().isEmpty());
}

TEST_F(SettingsStoreTest, AFailedBookmarkClearsTheKeyButKeepsTheFolderInMemory) {
    fakes.preferences.values[Keys::saveFolder] = QByteArray("bookmark:/old");
    const auto settings = load();
    // Set after loading, so the old bookmark is read normally and only the making of the new one
    // fails.
    fakes.folderBookmarks.failMaking = true;

    settings->setSaveFolderURL(QUrl::fromLocalFile(QStringLiteral("/home/user/Shots")));

    // Leaving the old bytes would bring /old back on the next run, although another folder was
    // chosen since. The new choice lasts only as long as this store.
    EXPECT_FALSE(fakes.preferences.values.contains(Keys::saveFolder));
    EXPECT_EQ(settings->saveFolderURL().toLocalFile(), QStringLiteral("/home/user/Shots"));
}

// An unplugged drive: the folder stays chosen (a save there fails and is
// reported), and its bytes stay stored for when it is back.
TEST_F(SettingsStoreTest, AFolderThatIsGoneStaysTheSaveFolderAndKeepsItsBytes) {
    // The path is not among the fake's existing folders, which is how a missing drive looks to the
    // store.
    fakes.preferences.values[Keys::saveFolder] = QByteArray("bookmark:/media/stick/Shots");
    const auto settings = load();
    EXPECT_EQ(settings->saveFolderURL().toLocalFile(), QStringLiteral("/media/stick/Shots"));
    EXPECT_EQ(fakes.preferences.values.value(Keys::saveFolder),
              QByteArray("bookmark:/media/stick/Shots"));

    // Bytes that name no folder at all are left alone and choose nothing.
    fakes.preferences.values[Keys::saveFolder] = QByteArray("garbage");
    EXPECT_TRUE(load()->saveFolderURL().isEmpty());
    EXPECT_EQ(fakes.preferences.values.value(Keys::saveFolder), QByteArray("garbage"));
}

TEST_F(SettingsStoreTest, AMovedFolderIsFollowedAndItsBookmarkRewritten) {
    fakes.preferences.values[Keys::saveFolder] = QByteArray("bookmark:/old/Shots");
    // The bookmark made for the old path now resolves to the new one. The new path must be listed
    // as existing and as stale: stale is what tells the store to make a fresh bookmark.
    fakes.folderBookmarks.movedFolders[QStringLiteral("/old/Shots")] = QStringLiteral("/new/Shots");
    fakes.folderBookmarks.existingFolders = {QStringLiteral("/new/Shots")};
    fakes.folderBookmarks.staleFolders = {QStringLiteral("/new/Shots")};

    const auto settings = load();

    // Loading resolves "bookmark:/old/Shots" to /new/Shots and writes "bookmark:/new/Shots" at
    // once, with no setter called. This is a case where loading does write; a folder that is
    // merely gone keeps its bytes.
    EXPECT_EQ(settings->saveFolderURL().toLocalFile(), QStringLiteral("/new/Shots"));
    EXPECT_EQ(fakes.preferences.values.value(Keys::saveFolder), QByteArray("bookmark:/new/Shots"));
}

TEST_F(SettingsStoreTest, LaunchAtStartupRegistersOnlyWhenNeeded) {
    const auto settings = load();

    settings->setLaunchAtStartup(true);
    EXPECT_EQ(fakes.loginItems.registerCalls, 1);
    EXPECT_EQ(fakes.loginItems.currentStatus, LoginItemService::Status::enabled);

    // Removing the key makes the next write visible. The setter must store the value again even
    // when the login item is already enabled and registering is skipped.
    fakes.preferences.values.remove(Keys::launchAtStartup);
    settings->setLaunchAtStartup(true);
    EXPECT_EQ(fakes.loginItems.registerCalls, 1) << "already enabled: no second register";
    EXPECT_EQ(fakes.preferences.values.value(Keys::launchAtStartup), QStringLiteral("true"));

    settings->setLaunchAtStartup(false);
    EXPECT_EQ(fakes.loginItems.unregisterCalls, 1);
    EXPECT_EQ(fakes.loginItems.currentStatus, LoginItemService::Status::notRegistered);
}

TEST_F(SettingsStoreTest, ARefusedLoginItemTurnsTheSettingBackOff) {
    const auto settings = load();
    // The refusal starts after loading, so it hits only the change made below.
    fakes.loginItems.failChanges = true;
    QSignalSpy changes(settings.get(), &SettingsStore::launchAtStartupChanged);

    // The setter turns the value on and announces it, then the login item refuses, and the value
    // goes back to off with a second announcement. Falling back must not start another attempt, so
    // the one failed call is the only one counted.
    settings->setLaunchAtStartup(true);

    EXPECT_FALSE(settings->launchAtStartup());
    EXPECT_EQ(fakes.preferences.values.value(Keys::launchAtStartup), QStringLiteral("false"));
    EXPECT_EQ(fakes.loginItems.registerCalls, 1) << "no retry";
    EXPECT_EQ(changes.count(), 2) << "the toggle is told it is off again";
    EXPECT_FALSE(load()->launchAtStartup());
}

TEST_F(SettingsStoreTest, LoadingLeavesTheLoginItemAlone) {
    // The preference says on while nothing has been registered in the fake. Loading reports the
    // preference as it is and does not try to bring the two into line, so starting the program
    // can't restore a login item the user removed.
    fakes.preferences.values[Keys::launchAtStartup] = QStringLiteral("true");
    const auto settings = load();
    EXPECT_TRUE(settings->launchAtStartup()) << "a login item removed elsewhere still reads on";
    EXPECT_EQ(fakes.loginItems.registerCalls, 0);
}

// Tokens match exactly, case and spacing included, and other braces stay as plain text. In
// "{ti{date}me}" only the inner token is replaced, and the text around it does not become a
// {time}.
TEST_F(SettingsStoreTest, GeneratesNamesFromThePattern) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"Clipwren {date} at {time}", "Clipwren 2025-06-01 at 14.05.09"},
        {"{date}_{date}", "2025-06-01_2025-06-01"},
        {"no tokens", "no tokens"},
        {"", ""},
        {"{Date} { time } {time}", "{Date} { time } 14.05.09"},
        {"{{date}}", "{2025-06-01}"},
        {"{ti{date}me}", "{ti2025-06-01me}"},
    };
    // The extra 700 ms show that the time is cut to whole seconds: 14:05:09.700 gives 14.05.09,
    // not 14.05.10.
    fakes.clock.current = QDateTime(QDate(2025, 6, 1), QTime(14, 5, 9, 700));
    const auto settings = load();
    for (const Case& c : cases) {
        // One store serves all rows, so a new pattern has to take effect on the very next
        // generated name.
        settings->setFilenameFormat(QString::fromUtf8(c.pattern));
        EXPECT_EQ(settings->generateFilename(), QString::fromUtf8(c.expected)) << c.pattern;
    }
}

}  // namespace

namespace {

// The inner block destroys the first store before the second is loaded, so the styles can only
// come from the preferences. The highlighter's alpha of 128 has to survive as well, or its color
// would come back opaque.
TEST_F(SettingsStoreTest, EachMarkupToolKeepsItsOwnStyleAcrossRuns) {
    {
        const auto settings = load();
        EXPECT_FALSE(settings->markupStyle(MarkupTool::arrow).has_value()) << "never chosen";
        settings->setMarkupStyle(MarkupTool::arrow,
                                 {QColor(0x12, 0x34, 0x56), MarkupStrokeSize::large});
        settings->setMarkupStyle(MarkupTool::highlighter,
                                 {QColor(255, 235, 59, 128), MarkupStrokeSize::small});
    }
    const auto again = load();
    EXPECT_EQ(again->markupStyle(MarkupTool::arrow),
              (MarkupStyle{QColor(0x12, 0x34, 0x56), MarkupStrokeSize::large}));
    EXPECT_EQ(again->markupStyle(MarkupTool::highlighter),
              (MarkupStyle{QColor(255, 235, 59, 128), MarkupStrokeSize::small}));
    EXPECT_FALSE(again->markupStyle(MarkupTool::pen).has_value()) << "tools share no style";
}

// A stored style needs a readable # color, one space and a known size, with nothing after it. The
// rows each break one part of that, such as a color name or two spaces, and the whole style is
// dropped instead of half of it being used.
TEST_F(SettingsStoreTest, AMarkupStyleStoredOddlyCountsAsNeverChosen) {
    const QString key = SettingsStore::markupStyleKey(MarkupTool::text);
    for (const char* stored : {"", "#ff0000", "red medium", "#ff0000 huge", "#ff0000  medium",
                               "#gg0000 small", "#ff0000 small extra"}) {
        fakes.preferences.setText(key, QString::fromLatin1(stored));
        EXPECT_FALSE(load()->markupStyle(MarkupTool::text).has_value()) << stored;
    }
}

}  // namespace

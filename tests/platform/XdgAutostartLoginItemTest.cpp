#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "support/TestFiles.h"

namespace {

using Status = LoginItemService::Status;

using TestFiles::readFile;
using TestFiles::writeFile;

// The value of key in the [Desktop Entry] group, as written.
QByteArray entryValue(const QByteArray& contents, const QByteArray& key) {
    const auto lines = contents.split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(key + '=')) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString entryPath = dir.filePath(QStringLiteral("autostart/clipwren.desktop"));
    XdgAutostartLoginItem item{QStringLiteral("/usr/bin/clipwren"), entryPath};
};

TEST_F(XdgAutostartLoginItemTest, RegisterWritesAnEnabledEntryAndUnregisterRemovesIt) {
    EXPECT_EQ(item.status(), Status::notRegistered);

    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), Status::enabled);
    const QByteArray contents = readFile(entryPath);
    EXPECT_TRUE(contents.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(entryValue(contents, "Type"), "Application");
    EXPECT_EQ(entryValue(contents, "Exec"), "/usr/bin/clipwren");
    // Nothing but the entry itself is left in the folder.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("autostart")))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("clipwren.desktop")});

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(QFileInfo::exists(entryPath));
}

TEST_F(XdgAutostartLoginItemTest, UnregisterWithoutAnEntrySucceeds) {
    EXPECT_TRUE(item.unregisterItem());
}

TEST_F(XdgAutostartLoginItemTest, RegisteringTwiceKeepsOneEnabledEntry) {
    ASSERT_TRUE(item.registerItem());
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), Status::enabled);
}

TEST_F(XdgAutostartLoginItemTest, OurEntrySwitchedOffBySessionSettingsIsNotEnabled) {
    ASSERT_TRUE(item.registerItem());
    const QByteArray ours = readFile(entryPath);

    for (const QByteArray& off : {QByteArray("Hidden=true\n"), QByteArray("Hidden = true\n"),
                                  QByteArray("X-GNOME-Autostart-enabled=false\n")}) {
        writeFile(entryPath, ours + off);
        EXPECT_EQ(item.status(), Status::notRegistered) << off.constData();
    }

    // Registering again switches it back on.
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), Status::enabled);
    EXPECT_FALSE(readFile(entryPath).contains("Hidden"));
}

TEST_F(XdgAutostartLoginItemTest, ForeignEntryIsNeitherReportedNorTouched) {
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nExec=/opt/other/clipwren\n";
    writeFile(entryPath, foreign);

    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(item.registerItem());
    EXPECT_FALSE(item.unregisterItem());
    EXPECT_EQ(readFile(entryPath), foreign);
}

TEST_F(XdgAutostartLoginItemTest, MarkerOutsideTheDesktopEntryGroupDoesNotMakeItOurs) {
    writeFile(entryPath,
              "[Desktop Entry]\nExec=other\n[Desktop Action x]\nX-Clipwren-Autostart=true\n");

    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(item.registerItem());
}

TEST_F(XdgAutostartLoginItemTest, WriteFailureIsReported) {
    // A directory where the entry should be can be neither replaced nor removed.
    ASSERT_TRUE(QDir().mkpath(entryPath));

    EXPECT_FALSE(item.registerItem());
    EXPECT_EQ(item.status(), Status::notRegistered);

    const QString blocked = dir.filePath(QStringLiteral("file"));
    writeFile(blocked, "x");
    XdgAutostartLoginItem underAFile(QStringLiteral("/usr/bin/clipwren"),
                                     blocked + QStringLiteral("/autostart/clipwren.desktop"));
    EXPECT_FALSE(underAFile.registerItem());
}

TEST(XdgAutostartLoginItemLocationTest, EntryLivesInTheConfigAutostartFolder) {
    const ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "/srv/conf");
    EXPECT_EQ(XdgAutostartLoginItem::defaultEntryPath(),
              u"/srv/conf/autostart/clipwren.desktop"_qs);
}

// --- The Exec line ---------------------------------------------------------------

struct ExecCase {
    const char* name;
    QString executable;
    QString execValue;

    friend void PrintTo(const ExecCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ExecArgumentTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecArgumentTest, QuotesAndEscapesAsDesktopEntriesRequire) {
    EXPECT_EQ(XdgAutostartLoginItem::execArgument(GetParam().executable), GetParam().execValue);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExecArgumentTest,
    ::testing::Values(
        ExecCase{"Plain", u"/usr/bin/clipwren"_qs, u"/usr/bin/clipwren"_qs},
        ExecCase{"Space", u"/home/u/My Apps/clipwren"_qs, u"\"/home/u/My Apps/clipwren\""_qs},
        ExecCase{"DollarAndBacktick", u"/opt/$x`y`/clipwren"_qs,
                 u"\"/opt/\\\\$x\\\\`y\\\\`/clipwren\""_qs},
        ExecCase{"DoubleQuote", u"/opt/a\"b"_qs, u"\"/opt/a\\\\\"b\""_qs},
        ExecCase{"Backslash", u"/opt/a\\b"_qs, u"\"/opt/a\\\\\\\\b\""_qs},
        ExecCase{"Percent", u"/opt/100%/clipwren"_qs, u"/opt/100%%/clipwren"_qs},
        ExecCase{"SingleQuote", u"/opt/it's/clipwren"_qs, u"\"/opt/it's/clipwren\""_qs},
        ExecCase{"Newline", u"/opt/a\nb"_qs, u"\"/opt/a\\nb\""_qs}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A path with a space must stay one argument when a session starts the entry.
TEST_F(XdgAutostartLoginItemTest, ExecLineOfAPathWithASpaceNamesThatPath) {
    const QString executable = dir.filePath(QStringLiteral("My Apps/clip wren"));
    XdgAutostartLoginItem spaced(executable, entryPath);
    ASSERT_TRUE(spaced.registerItem());

    EXPECT_EQ(entryValue(readFile(entryPath), "Exec"), ("\"" + executable + "\"").toUtf8());
}

}  // namespace

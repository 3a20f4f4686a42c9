/*
 * Exercises the login item that starts Clipwren with the desktop session, using real files in
 * temporary folders. Tests put entries there through registerItem() or by writing them directly,
 * then compare status(), the return values and the bytes on disk. Ownership decides most outcomes:
 * an entry whose [Desktop Entry] group carries X-Clipwren-Autostart=true is ours and may be
 * replaced or removed, while one without it must stay as it was. A table crosses the current file
 * name with the older clipwren.desktop. The remaining tests cover the quoting of the Exec line and
 * finding the installed path of a running binary.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "FileSystemLimits.h"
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
    // The first line beginning with the key and an equals sign decides, and group headings are not
    // looked at. A key written with a space before the sign is not found, and a missing key looks
    // the same as an empty value.
    const auto lines = contents.split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(key + '=')) {
            // Skips the key and the equals sign: for "Exec=/usr/bin/clipwren" the cut is at 4 + 1
            // = 5, which leaves the path.
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

// GoogleTest builds a new fixture for each test, so they all begin with an empty temporary
// directory. Members are initialised in the order declared and each builds on earlier ones: dir,
// folder, the two paths, then the item. The autostart folder itself is not created here.
class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("autostart"));
    // Spelled out, not taken from entryFileName(), so that a changed file name makes these tests
    // fail. Sessions and users' existing entries depend on it.
    QString entryPath = folder + QStringLiteral("/io.github.clipwren.Clipwren.desktop");
    QString legacyPath = folder + QStringLiteral("/clipwren.desktop");
    XdgAutostartLoginItem item{QStringLiteral("/usr/bin/clipwren"), folder};
};

TEST_F(XdgAutostartLoginItemTest, RegisterWritesAnEnabledEntryAndUnregisterRemovesIt) {
    // At this point not even the folder exists, which has to read as not registered and not as an
    // error.
    EXPECT_EQ(item.status(), Status::notRegistered);

    // Registering has to create the autostart folder too, as nothing has made it yet.
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), Status::enabled);
    const QByteArray contents = readFile(entryPath);
    EXPECT_TRUE(contents.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(entryValue(contents, "Type"), "Application");
    EXPECT_EQ(entryValue(contents, "Exec"), "/usr/bin/clipwren");
    EXPECT_EQ(entryValue(contents, "Icon"), "io.github.clipwren.Clipwren");
    // Nothing but the entry itself is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("io.github.clipwren.Clipwren.desktop")});

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(QFileInfo::exists(entryPath));
}

TEST_F(XdgAutostartLoginItemTest, UnregisterWithoutAnEntrySucceeds) {
    // There is neither an entry nor a folder. The wanted state already holds, so this counts as
    // success.
    EXPECT_TRUE(item.unregisterItem());
}

TEST_F(XdgAutostartLoginItemTest, RegisteringTwiceKeepsOneEnabledEntry) {
    ASSERT_TRUE(item.registerItem());
    // The second call finds a file already in place and may replace it, because the marker shows
    // that it is ours.
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), Status::enabled);
}

TEST_F(XdgAutostartLoginItemTest, OurEntrySwitchedOffBySessionSettingsIsNotEnabled) {
    ASSERT_TRUE(item.registerItem());
    // Kept so that each variant below is our plain entry plus exactly one switch.
    const QByteArray ours = readFile(entryPath);

    // The second form has spaces around the equals sign, which desktop entries permit, so a plain
    // search for "Hidden=true" would miss it. The third is the key GNOME uses for the same
    // purpose.
    for (const QByteArray& off : {QByteArray("Hidden=true\n"), QByteArray("Hidden = true\n"),
                                  QByteArray("X-GNOME-Autostart-enabled=false\n")}) {
        writeFile(entryPath, ours + off);
        EXPECT_EQ(item.status(), Status::notRegistered) << off.constData();
    }

    // Registering again switches it back on.
    ASSERT_TRUE(item.registerItem());
    // The file last held the X-GNOME-Autostart-enabled=false variant, so registering must replace
    // what is there and not settle for finding our marker.
    EXPECT_EQ(item.status(), Status::enabled);
    EXPECT_FALSE(readFile(entryPath).contains("Hidden"));
}

TEST_F(XdgAutostartLoginItemTest, ForeignEntryIsNeitherReportedNorTouched) {
    // Has the right file name and a program called clipwren, but no marker. Neither the name nor
    // the Exec line is enough to make an entry ours.
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nExec=/opt/other/clipwren\n";
    writeFile(entryPath, foreign);

    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(item.registerItem());
    // Fails here although unregistering without any entry succeeds: a file remains under our name
    // that the item must not delete.
    EXPECT_FALSE(item.unregisterItem());
    EXPECT_EQ(readFile(entryPath), foreign);
}

TEST_F(XdgAutostartLoginItemTest, MarkerOutsideTheDesktopEntryGroupDoesNotMakeItOurs) {
    // The marker is present, but under [Desktop Action x]. The reader therefore has to keep track
    // of groups and not search the whole text.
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

    // A second way to fail: the parent of the autostart folder is a regular file, so the folder
    // cannot be created. Like the directory above, this does not depend on permissions and holds
    // for root as well.
    const QString blocked = dir.filePath(QStringLiteral("file"));
    writeFile(blocked, "x");
    XdgAutostartLoginItem underAFile(QStringLiteral("/usr/bin/clipwren"),
                                     blocked + QStringLiteral("/autostart"));
    EXPECT_FALSE(underAFile.registerItem());
}

TEST(XdgAutostartLoginItemLocationTest, EntryLivesInTheConfigAutostartFolderUnderTheAppId) {
    const ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "/srv/conf");
    // The test makes no such folder; the path is worked out from the environment alone.
    EXPECT_EQ(XdgAutostartLoginItem::defaultAutostartFolder(), u"/srv/conf/autostart"_qs);
    EXPECT_EQ(XdgAutostartLoginItem::entryFileName(), u"io.github.clipwren.Clipwren.desktop"_qs);
}

// --- The entry under its old name ------------------------------------------------

enum class Entry { none, oursOn, oursOff, foreign };

// Contents for each kind of entry. The two of ours carry the marker and differ only by
// Hidden=true, and the foreign one lacks the marker. Our old entries run /usr/local/bin/clipwren
// while the fixture's item runs /usr/bin/clipwren, so a test can tell a rewritten entry from one
// left alone.
QByteArray entryText(Entry entry) {
    switch (entry) {
        case Entry::none:
            // No text because no file is meant: SetUp() skips this kind and does not write an
            // empty file.
            return {};
        case Entry::oursOn:
            return "[Desktop "
                   "Entry]\nType=Application\nName=Clipwren\nExec=/usr/local/bin/clipwren\n"
                   "X-Clipwren-Autostart=true\n";
        case Entry::oursOff:
            return "[Desktop "
                   "Entry]\nType=Application\nName=Clipwren\nExec=/usr/local/bin/clipwren\n"
                   "X-Clipwren-Autostart=true\nHidden=true\n";
        case Entry::foreign:
            return "[Desktop Entry]\nType=Application\nName=Mine\nExec=/home/u/bin/clipwren\n";
    }
    return {};
}

// One combination of files under the two names with its expected results. The status is the one
// before any change; registers and unregisters are what registerItem() and unregisterItem() should
// return.
struct NamesCase {
    const char* name;
    Entry legacy;   // clipwren.desktop
    Entry current;  // io.github.clipwren.Clipwren.desktop
    Status status;
    bool registers;
    bool unregisters;

    // GoogleTest finds this by its name and prints the case's name in its messages, in place of
    // the raw bytes of the struct.
    friend void PrintTo(const NamesCase& testCase, std::ostream* out) { *out << testCase.name; }
};

// Takes the folder, paths and item from the plain fixture and adds GetParam(). The base members
// are ready before SetUp() runs, so it can write to the paths.
class AutostartNamesTest : public XdgAutostartLoginItemTest,
                           public ::testing::WithParamInterface<NamesCase> {
protected:
    void SetUp() override {
        if (GetParam().legacy != Entry::none) {
            writeFile(legacyPath, entryText(GetParam().legacy));
        }
        if (GetParam().current != Entry::none) {
            writeFile(entryPath, entryText(GetParam().current));
        }
    }

    // Someone else's entry, under either name, stays exactly as it was.
    void expectForeignEntriesUntouched() {
        if (GetParam().legacy == Entry::foreign) {
            EXPECT_EQ(readFile(legacyPath), entryText(Entry::foreign));
        }
        if (GetParam().current == Entry::foreign) {
            EXPECT_EQ(readFile(entryPath), entryText(Entry::foreign));
        }
    }
};

TEST_P(AutostartNamesTest, StatusFollowsTheCurrentNameElseOurOldEntry) {
    // An entry under the current name settles the answer by itself, even when it is switched off
    // or foreign; the old name counts only when there is none. With the old entry on and the new
    // one off, the result is notRegistered.
    EXPECT_EQ(item.status(), GetParam().status);
}

TEST_P(AutostartNamesTest, RegisteringWritesTheCurrentNameAndRetiresOurOldEntry) {
    // Stops here on a mismatch, because the checks below depend on which way the call went.
    ASSERT_EQ(item.registerItem(), GetParam().registers);

    if (GetParam().registers) {
        EXPECT_EQ(item.status(), Status::enabled);
        // Shows that the entry was written afresh: entries put there by SetUp() name other
        // programs.
        EXPECT_EQ(entryValue(readFile(entryPath), "Exec"), "/usr/bin/clipwren");
        // Our old entry has to go whether it was on or off, or the session would start Clipwren
        // twice. Someone else's stays.
        EXPECT_EQ(QFileInfo::exists(legacyPath), GetParam().legacy == Entry::foreign);
    } else {
        // After a refusal the old entry must survive, since it may be the one thing that still
        // starts Clipwren at login.
        EXPECT_EQ(readFile(legacyPath), entryText(GetParam().legacy));
    }
    expectForeignEntriesUntouched();
}

TEST_P(AutostartNamesTest, UnregisteringRemovesOurEntriesUnderBothNames) {
    EXPECT_EQ(item.unregisterItem(), GetParam().unregisters);

    // Holds even for the row where the call returns false: our old entry is gone by then, and the
    // foreign one does not count as a registration.
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_EQ(QFileInfo::exists(legacyPath), GetParam().legacy == Entry::foreign);
    EXPECT_EQ(QFileInfo::exists(entryPath), GetParam().current == Entry::foreign);
    expectForeignEntriesUntouched();
}

// Columns: name, entry under the old name, entry under the current name, status, result of
// registering, result of unregistering. The names become part of the test names, so they may hold
// only letters, digits and underscores. A foreign entry under the current name is the single
// combination in which both changes fail.
INSTANTIATE_TEST_SUITE_P(
    Names, AutostartNamesTest,
    ::testing::Values(
        NamesCase{"OnlyOldOursOn", Entry::oursOn, Entry::none, Status::enabled, true, true},
        NamesCase{"OnlyOldOursOff", Entry::oursOff, Entry::none, Status::notRegistered, true, true},
        // Someone's own clipwren.desktop is not ours and does not count.
        NamesCase{"OnlyOldForeign", Entry::foreign, Entry::none, Status::notRegistered, true, true},
        NamesCase{"BothOursOn", Entry::oursOn, Entry::oursOn, Status::enabled, true, true},
        NamesCase{"NewOffDecidesOverOldOn", Entry::oursOn, Entry::oursOff, Status::notRegistered,
                  true, true},
        NamesCase{"NewOnDecidesOverOldOff", Entry::oursOff, Entry::oursOn, Status::enabled, true,
                  true},
        NamesCase{"NewOnBesideOldForeign", Entry::foreign, Entry::oursOn, Status::enabled, true,
                  true},
        // A foreign entry under the current name may start Clipwren itself:
        // neither change can be made, though our old entry still goes.
        NamesCase{"NewForeignBesideOldOurs", Entry::oursOn, Entry::foreign, Status::notRegistered,
                  false, false},
        NamesCase{"NewOnly", Entry::none, Entry::oursOn, Status::enabled, true, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Nobody's launch at login may stop because the new entry could not be written.
TEST_F(XdgAutostartLoginItemTest, AFailedWriteKeepsTheOldEntry) {
    // Runs one kind of refusal and then the shared checks. The attempt comes in as a function so
    // that each case can set up its obstacle and clear it again before the folder is inspected.
    const auto expectOldEntryKept = [&](const char* refusal,
                                        const std::function<bool()>& registerRefused) {
        // Adds the kind of refusal to failure messages, as both cases report the same lines.
        SCOPED_TRACE(refusal);
        writeFile(legacyPath, entryText(Entry::oursOn));

        EXPECT_FALSE(registerRefused());

        EXPECT_EQ(readFile(legacyPath), entryText(Entry::oursOn));
        EXPECT_EQ(item.status(), Status::enabled);
        // The old entry has to be alone in the folder: a half-written new entry or a leftover
        // temporary file would show up here.
        EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{QStringLiteral("clipwren.desktop")});
    };

    expectOldEntryKept("full disk", [&] {
        // Bound to this lambda, so the limit ends before the shared checks run.
        const FileSizeLimit limit(16);
        return item.registerItem();
    });
    expectOldEntryKept("read-only folder", [&] {
        // Without the write permission the folder can still be listed and its files read, but
        // nothing in it can be created, renamed or removed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        bool registered = false;
        {
            // Root is not held back by permission bits, so the attempt needs this guard. The inner
            // block ends it before the permissions are put back.
            const WithoutAccessOverride asAUser;
            registered = item.registerItem();
        }
        // Restored before the checks, and so that the temporary directory can be deleted
        // afterwards.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return registered;
    });
}

// --- The Exec line ---------------------------------------------------------------

struct ExecCase {
    const char* name;
    // The path as the file system has it, without any quoting.
    QString executable;
    // What must follow "Exec=" in the file, after both levels of escaping.
    QString execValue;

    friend void PrintTo(const ExecCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ExecArgumentTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecArgumentTest, QuotesAndEscapesAsDesktopEntriesRequire) {
    // Two escapes apply in turn. Inside double quotes a backslash goes before a double quote,
    // backtick, dollar sign or backslash; then the entry format doubles each backslash. So a"b
    // becomes a\"b and then a\\"b, and a\b ends up with four backslashes.
    EXPECT_EQ(XdgAutostartLoginItem::execArgument(GetParam().executable), GetParam().execValue);
}

// A percent sign begins a field code in Exec lines and is doubled, which needs no quotes by
// itself. A single quote needs the surrounding quotes but no escape. A newline would end the line
// in the file, so it is written as a backslash and an n.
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
    // Both the directory and the file name contain a space. The file is not created, as
    // registering needs just the path.
    const QString executable = dir.filePath(QStringLiteral("My Apps/clip wren"));
    XdgAutostartLoginItem spaced(executable, folder);
    ASSERT_TRUE(spaced.registerItem());

    EXPECT_EQ(entryValue(readFile(entryPath), "Exec"), ("\"" + executable + "\"").toUtf8());
}

// --- The binary the entry runs -----------------------------------------------------

// A package upgrade replaces the binary while Clipwren runs; the entry must
// still name the installed path, not the kernel's name for the old file.
TEST(ExecutableBehindLinkTest, NamesTheInstalledPathAfterTheFileWasReplacedOrRemoved) {
    QTemporaryDir dir;
    const QString installed = dir.filePath(QStringLiteral("bin/clipwren"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    // cat serves as the program because it keeps running for as long as its input stays open.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/cat"), installed));

    QProcess running;  // waits on its input until we close it
    running.start(installed, {});
    // The link below names this program only once the child has started it.
    ASSERT_TRUE(running.waitForStarted());
    const QString link = QStringLiteral("/proc/%1/exe").arg(running.processId());
    // The plain case first: while the file is in place, the link's target is already the answer.
    EXPECT_EQ(XdgAutostartLoginItem::executableBehindLink(link), installed);

    // As a package manager upgrades: the new file is renamed over the old one.
    const QString unpacked = installed + QStringLiteral(".dpkg-new");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/cat"), unpacked));
    // The system call is used because QFile::rename() refuses to replace an existing file. The
    // running process keeps the old file alive, although its name now belongs to the new one.
    ASSERT_EQ(::rename(QFile::encodeName(unpacked), QFile::encodeName(installed)), 0);
    // Checks the premise: without the suffix in the link, the next expectation would prove
    // nothing.
    ASSERT_TRUE(QFile::symLinkTarget(link).endsWith(u" (deleted)"_qs)) << "the kernel's name";
    EXPECT_EQ(XdgAutostartLoginItem::executableBehindLink(link), installed);

    // Now no file is left at the installed path, so removing the suffix must not depend on finding
    // one there.
    ASSERT_TRUE(QFile::remove(installed));
    EXPECT_EQ(XdgAutostartLoginItem::executableBehindLink(link), installed);

    // End of input lets cat exit by itself; without it the wait below would run into its timeout.
    running.closeWriteChannel();
    EXPECT_TRUE(running.waitForFinished());
}

TEST(ExecutableBehindLinkTest, AFileNamedWithTheSuffixKeepsItsName) {
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("clipwren (deleted)"));
    // The file exists under its full name, suffix included. That separates it from the case above,
    // where the kernel added the suffix and no such file exists.
    writeFile(named, "x");
    const QString link = dir.filePath(QStringLiteral("exe"));
    ASSERT_TRUE(QFile::link(named, link));

    EXPECT_EQ(XdgAutostartLoginItem::executableBehindLink(link), named);
}

// The entry the app itself makes: under the config home, running this binary.
TEST(XdgAutostartLoginItemLocationTest, TheDefaultItemRunsThisBinaryFromTheConfigHome) {
    QTemporaryDir config;
    // Has to be set before the item is made, since a default-constructed item works out its folder
    // by itself.
    const ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", config.path().toUtf8());
    XdgAutostartLoginItem item;
    ASSERT_TRUE(item.registerItem());

    const QByteArray contents =
        readFile(config.filePath(QStringLiteral("autostart/io.github.clipwren.Clipwren.desktop")));
    // Goes through execArgument() because the build directory may contain characters that need
    // quoting.
    EXPECT_EQ(
        entryValue(contents, "Exec"),
        XdgAutostartLoginItem::execArgument(QCoreApplication::applicationFilePath()).toUtf8());
}

// --- What session tools make of the entry ------------------------------------------------

TEST_F(XdgAutostartLoginItemTest, TheWrittenEntryValidates) {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    }
    // The space calls for quotes and the dollar sign for an escape, so the validator sees both at
    // once.
    XdgAutostartLoginItem spaced(QStringLiteral("/opt/My Apps/clip$wren"), folder);
    ASSERT_TRUE(spaced.registerItem());

    QProcess validate;
    // Puts both output streams into one, so a message on either of them makes the last check fail.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {entryPath});
    ASSERT_TRUE(validate.waitForFinished());
    // Hints and warnings count too: a clean entry gives no output at all.
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAll(), QByteArray());
}

}  // namespace

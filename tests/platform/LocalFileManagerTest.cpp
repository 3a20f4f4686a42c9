#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <ctime>
#include <latch>
#include <optional>
#include <thread>

#include "FileMode.h"
#include "FileSystemLimits.h"
#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"
#include "platform/linux/LocalFileManager.h"
#include "support/TestFiles.h"

namespace {

using Outcome = FileManager::Outcome;
using Commit = LocalFileManager::NewFileCommit;

QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

QByteArray contentOf(char fill, int size = 256 * 1024) {
    return QByteArray(size, fill);
}

class LocalFileManagerTest : public ::testing::Test {
protected:
    QString pathTo(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    LocalFileManager files;
};

// Every way of committing a new file keeps the same promises.
class NewFileTest : public ::testing::TestWithParam<Commit> {
protected:
    QString pathTo(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    LocalFileManager files{GetParam()};
};

TEST_P(NewFileTest, WritesTheBytesWithTheUsualMode) {
    const QString target = pathTo(QStringLiteral("Shot.png"));

    EXPECT_EQ(files.writeNewFile(target, "picture"), Outcome::done);

    EXPECT_EQ(TestFiles::readFile(target), QByteArray("picture"));
    EXPECT_EQ(modeOf(target), 0666 & ~currentUmask());
    EXPECT_EQ(everythingIn(folder.path()), QStringList{"Shot.png"});
}

TEST_P(NewFileTest, NeverReplacesAnExistingFile) {
    const QString target = pathTo(QStringLiteral("Shot.png"));
    TestFiles::writeFile(target, "other program's file");

    EXPECT_EQ(files.writeNewFile(target, "picture"), Outcome::nameTaken);

    EXPECT_EQ(TestFiles::readFile(target), QByteArray("other program's file"));
    EXPECT_EQ(everythingIn(folder.path()), QStringList{"Shot.png"});
}

TEST_P(NewFileTest, NeverReplacesADanglingLink) {
    const QString target = pathTo(QStringLiteral("Shot.png"));
    const QString pointee = pathTo(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(pointee, target));

    EXPECT_EQ(files.writeNewFile(target, "picture"), Outcome::nameTaken);
    EXPECT_FALSE(QFile::exists(pointee));
}

TEST_P(NewFileTest, WritersRacingForOneNameGetOneFileEach) {
    const QString target = pathTo(QStringLiteral("Shot.png"));
    const QByteArray contents[2] = {contentOf('a'), contentOf('b')};
    for (int round = 0; round < 200; ++round) {
        Outcome outcomes[2] = {};
        std::latch start(2);
        const auto writer = [&](int index) {
            start.arrive_and_wait();
            outcomes[index] = files.writeNewFile(target, contents[index]);
        };
        std::thread first(writer, 0);
        std::thread second(writer, 1);
        first.join();
        second.join();

        const int winners =
            (outcomes[0] == Outcome::done ? 1 : 0) + (outcomes[1] == Outcome::done ? 1 : 0);
        ASSERT_EQ(winners, 1) << "round " << round;
        const int winner = outcomes[0] == Outcome::done ? 0 : 1;
        ASSERT_EQ(outcomes[1 - winner], Outcome::nameTaken) << "round " << round;
        ASSERT_EQ(TestFiles::readFile(target), contents[winner]) << "round " << round;
        ASSERT_EQ(everythingIn(folder.path()), QStringList{"Shot.png"}) << "round " << round;
        ASSERT_TRUE(QFile::remove(target));
    }
}

TEST_P(NewFileTest, WriteThatFailsHalfWayLeavesNothing) {
    const QString target = pathTo(QStringLiteral("Shot.png"));
    Outcome outcome;
    {
        FileSizeLimit limit(4096);
        outcome = files.writeNewFile(target, contentOf('a'));
    }
    EXPECT_EQ(outcome, Outcome::failed);
    EXPECT_TRUE(everythingIn(folder.path()).isEmpty())
        << everythingIn(folder.path()).join(", ").toStdString();
}

TEST_P(NewFileTest, ReadOnlyFolderFailsAndLeavesNothing) {
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
    Outcome outcome;
    {
        WithoutAccessOverride asAUser;
        outcome = files.writeNewFile(pathTo(QStringLiteral("Shot.png")), "picture");
    }
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);

    EXPECT_EQ(outcome, Outcome::failed);
    EXPECT_TRUE(everythingIn(folder.path()).isEmpty());
}

TEST_P(NewFileTest, MissingFolderFails) {
    EXPECT_EQ(files.writeNewFile(pathTo(QStringLiteral("Gone/Shot.png")), "picture"),
              Outcome::failed);
    EXPECT_TRUE(everythingIn(folder.path()).isEmpty());
}

TEST_P(NewFileTest, NameAtTheFileSystemsLimitFitsAndOneMoreFails) {
    const QString longest(255, QLatin1Char('x'));
    EXPECT_EQ(files.writeNewFile(pathTo(longest), "picture"), Outcome::done);
    EXPECT_EQ(files.writeNewFile(pathTo(longest + 'x'), "picture"), Outcome::failed);
    EXPECT_EQ(everythingIn(folder.path()), QStringList{longest});
}

INSTANTIATE_TEST_SUITE_P(Commits, NewFileTest,
                         ::testing::Values(Commit::automatic, Commit::namedTemporaryAndLink,
                                           Commit::namedTemporaryAndRename),
                         [](const auto& testInfo) {
                             switch (testInfo.param) {
                                 case Commit::automatic:
                                     return "Automatic";
                                 case Commit::namedTemporaryAndLink:
                                     return "NamedTemporaryAndLink";
                                 case Commit::namedTemporaryAndRename:
                                     return "NamedTemporaryAndRename";
                             }
                             return "";
                         });

TEST_F(LocalFileManagerTest, WriteReplacingReplacesInOneStep) {
    const QString target = pathTo(QStringLiteral("mine.png"));
    TestFiles::writeFile(target, "old");

    EXPECT_TRUE(files.writeReplacing(target, "new"));

    EXPECT_EQ(TestFiles::readFile(target), QByteArray("new"));
    EXPECT_EQ(everythingIn(folder.path()), QStringList{"mine.png"});
}

TEST_F(LocalFileManagerTest, WriteReplacingThatFailsLeavesTheOldFileAndNoTemporary) {
    const QString target = pathTo(QStringLiteral("mine.png"));
    TestFiles::writeFile(target, "old");
    bool replaced = true;
    {
        FileSizeLimit limit(4096);
        replaced = files.writeReplacing(target, contentOf('a'));
    }
    EXPECT_FALSE(replaced);
    EXPECT_EQ(TestFiles::readFile(target), QByteArray("old"));
    EXPECT_EQ(everythingIn(folder.path()), QStringList{"mine.png"});

    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder")));
    EXPECT_FALSE(files.writeReplacing(pathTo(QStringLiteral("folder")), "new"));
    EXPECT_EQ(everythingIn(folder.path()), (QStringList{"folder", "mine.png"}));
}

TEST_F(LocalFileManagerTest, MoveNeverReplaces) {
    const QString shot = pathTo(QStringLiteral("Shot.png"));
    const QString holiday = pathTo(QStringLiteral("Holiday.png"));
    TestFiles::writeFile(shot, "shot");
    TestFiles::writeFile(holiday, "holiday");

    EXPECT_EQ(files.moveWithoutReplacing(shot, holiday), Outcome::nameTaken);
    EXPECT_EQ(TestFiles::readFile(shot), QByteArray("shot"));
    EXPECT_EQ(TestFiles::readFile(holiday), QByteArray("holiday"));

    const QString free = pathTo(QStringLiteral("Holiday 2.png"));
    EXPECT_EQ(files.moveWithoutReplacing(shot, free), Outcome::done);
    EXPECT_EQ(TestFiles::readFile(free), QByteArray("shot"));
    EXPECT_FALSE(files.exists(shot));

    EXPECT_EQ(files.moveWithoutReplacing(shot, pathTo(QStringLiteral("Other.png"))),
              Outcome::failed);
}

TEST_F(LocalFileManagerTest, ExistsCountsEveryKindOfEntry) {
    TestFiles::writeFile(pathTo(QStringLiteral("file")), "x");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QFile::link(pathTo(QStringLiteral("nowhere")), pathTo(QStringLiteral("link"))));

    EXPECT_TRUE(files.exists(pathTo(QStringLiteral("file"))));
    EXPECT_TRUE(files.exists(pathTo(QStringLiteral("folder"))));
    EXPECT_TRUE(files.exists(pathTo(QStringLiteral("link"))));
    EXPECT_FALSE(files.exists(pathTo(QStringLiteral("nowhere"))));
}

TEST_F(LocalFileManagerTest, CreateDirectoryMakesParentsAndAcceptsAnExistingFolder) {
    const QString nested = pathTo(QStringLiteral("a/b/Clipwren"));
    EXPECT_TRUE(files.createDirectory(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_TRUE(files.createDirectory(nested));

    TestFiles::writeFile(pathTo(QStringLiteral("file")), "x");
    EXPECT_FALSE(files.createDirectory(pathTo(QStringLiteral("file"))));
}

TEST_F(LocalFileManagerTest, RemoveTakesFilesOnly) {
    TestFiles::writeFile(pathTo(QStringLiteral("file")), "x");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder")));

    EXPECT_TRUE(files.remove(pathTo(QStringLiteral("file"))));
    EXPECT_FALSE(files.exists(pathTo(QStringLiteral("file"))));
    EXPECT_FALSE(files.remove(pathTo(QStringLiteral("file"))));
    EXPECT_FALSE(files.remove(pathTo(QStringLiteral("folder"))));
    EXPECT_TRUE(files.exists(pathTo(QStringLiteral("folder"))));
}

TEST_F(LocalFileManagerTest, NameLimitIsTheFileSystems) {
    EXPECT_EQ(files.maximumFileNameLength(folder.path()), 255);
    EXPECT_EQ(files.maximumFileNameLength(pathTo(QStringLiteral("missing"))), 255);
}

TEST_F(LocalFileManagerTest, DesktopFollowsTheXdgUserDirectories) {
    EXPECT_EQ(files.desktopDirectory(), QDir::homePath() + QStringLiteral("/Desktop"));

    QTemporaryDir config;
    TestFiles::writeFile(config.filePath(QStringLiteral("user-dirs.dirs")),
                         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", config.path().toUtf8());

    EXPECT_EQ(files.desktopDirectory(), QDir::homePath() + QStringLiteral("/Schreibtisch"));
}

// --- Unnamed temporary files and the named ones a crash leaves --------------

using Links = LocalFileManager::UnnamedFileLinks;

// Sets a file's times `seconds` into the past, without following a link.
void makeOlder(const QString& path, int seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(LocalFileManagerLinksTest, UnnamedFilesGetTheirNamesWithOrWithoutProc) {
    struct Case {
        const char* name;
        Links links;
        bool withoutPrivileges;
    };
    const QByteArray noProc = QByteArrayLiteral("/nonexistent-proc/self/fd");
    const Case cases[] = {
        {"from the descriptor", Links{true, QByteArrayLiteral("/proc/self/fd")}, false},
        {"through /proc", Links{false, QByteArrayLiteral("/proc/self/fd")}, false},
        {"without /proc", Links{false, noProc}, false},
        {"without /proc or the privilege to link a descriptor", Links{true, noProc}, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        LocalFileManager files(Commit::automatic, c.links);
        const QString target = folder.filePath(QStringLiteral("Shot.png"));
        std::optional<WithoutAccessOverride> asAUser;
        if (c.withoutPrivileges) {
            asAUser.emplace();
        }

        EXPECT_EQ(files.writeNewFile(target, "picture"), Outcome::done) << c.name;
        EXPECT_EQ(TestFiles::readFile(target), QByteArray("picture")) << c.name;
        EXPECT_EQ(files.writeNewFile(target, "other"), Outcome::nameTaken) << c.name;
        EXPECT_TRUE(files.writeReplacing(target, "chosen copy")) << c.name;
        EXPECT_EQ(TestFiles::readFile(target), QByteArray("chosen copy")) << c.name;
        EXPECT_EQ(modeOf(target), 0666 & ~currentUmask()) << c.name;
        EXPECT_EQ(everythingIn(folder.path()), QStringList{"Shot.png"}) << c.name;
    }
}

TEST_F(LocalFileManagerTest, LeftOverTemporaryFilesAreSweptWhenWeNextWriteThere) {
    const auto plant = [this](const QString& name, int age) {
        TestFiles::writeFile(pathTo(name), "left over");
        makeOlder(pathTo(name), age);
    };
    plant(QStringLiteral(".clipwren-1a2b3c4d5e6f7a8b.tmp"), 120);  // stale: swept
    plant(QStringLiteral(".clipwren-9f.tmp"), 61);                 // stale: swept
    plant(QStringLiteral(".clipwren-4d5e.tmp"), 10);               // may be in use: kept
    plant(QStringLiteral(".clipwren-notes.tmp"), 120);             // not a name of ours
    plant(QStringLiteral(".clipwren-ABC.tmp"), 120);
    plant(QStringLiteral("clipwren-1a2b.tmp"), 120);
    plant(QStringLiteral(".clipwren-1a2b.tmp.png"), 120);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral(".clipwren-77.tmp")));
    makeOlder(pathTo(QStringLiteral(".clipwren-77.tmp")), 120);
    ASSERT_TRUE(QFile::link(pathTo(QStringLiteral("Shot.png")),
                            pathTo(QStringLiteral(".clipwren-88.tmp"))));
    makeOlder(pathTo(QStringLiteral(".clipwren-88.tmp")), 120);
    QTemporaryDir elsewhere;
    TestFiles::writeFile(elsewhere.filePath(QStringLiteral(".clipwren-abc.tmp")), "other folder");
    makeOlder(elsewhere.filePath(QStringLiteral(".clipwren-abc.tmp")), 120);

    ASSERT_EQ(files.writeNewFile(pathTo(QStringLiteral("Shot.png")), "picture"), Outcome::done);

    const QStringList kept = {
        ".clipwren-1a2b.tmp.png", ".clipwren-4d5e.tmp",  ".clipwren-77.tmp", ".clipwren-88.tmp",
        ".clipwren-ABC.tmp",      ".clipwren-notes.tmp", "Shot.png",         "clipwren-1a2b.tmp"};
    EXPECT_EQ(everythingIn(folder.path()), kept);
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(QStringLiteral(".clipwren-abc.tmp"))));

    // The young one was left alone; once it is stale, the next write takes
    // it, a Save As as well as a capture.
    makeOlder(pathTo(QStringLiteral(".clipwren-4d5e.tmp")), 90);
    ASSERT_TRUE(files.writeReplacing(pathTo(QStringLiteral("Shot.png")), "copy"));
    EXPECT_FALSE(QFile::exists(pathTo(QStringLiteral(".clipwren-4d5e.tmp"))));
    ASSERT_TRUE(files.writeReplacing(elsewhere.filePath(QStringLiteral("Copy.png")), "copy"));
    EXPECT_EQ(everythingIn(elsewhere.path()), QStringList{"Copy.png"});
}

TEST_F(LocalFileManagerTest, AFailedWriteSaysWhyInTheSystemsWords) {
    const auto systemWords = [](int error) { return QString::fromLocal8Bit(::strerror(error)); };
    const QString target = pathTo(QStringLiteral("Shot.png"));
    {
        FileSizeLimit limit(4096);
        EXPECT_EQ(files.writeNewFile(target, contentOf('a')), Outcome::failed);
        EXPECT_EQ(files.errorString(), systemWords(EFBIG));
        EXPECT_FALSE(files.writeReplacing(target, contentOf('a')));
        EXPECT_EQ(files.errorString(), systemWords(EFBIG));
    }
    EXPECT_EQ(files.writeNewFile(pathTo(QStringLiteral("Gone/Shot.png")), "picture"),
              Outcome::failed);
    EXPECT_EQ(files.errorString(), systemWords(ENOENT));

    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
    {
        WithoutAccessOverride asAUser;
        EXPECT_FALSE(files.writeReplacing(target, "picture"));
    }
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
    EXPECT_EQ(files.errorString(), systemWords(EACCES));
    EXPECT_TRUE(everythingIn(folder.path()).isEmpty());
}

// --- The trash --------------------------------------------------------------

QString homeTrash() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash");
}

TEST_F(LocalFileManagerTest, MoveToTrashKeepsTheFileWhereItCanBeRestored) {
    const QString shot = pathTo(QStringLiteral("Shot 2.png"));
    TestFiles::writeFile(shot, "picture");

    ASSERT_TRUE(files.moveToTrash(shot));

    EXPECT_FALSE(QFile::exists(shot));
    EXPECT_EQ(TestFiles::readFile(homeTrash() + QStringLiteral("/files/Shot 2.png")),
              QByteArray("picture"));
    const QByteArray info =
        TestFiles::readFile(homeTrash() + QStringLiteral("/info/Shot 2.png.trashinfo"));
    const qsizetype pathLine = info.indexOf("\nPath=");
    ASSERT_GE(pathLine, 0) << info.toStdString();
    const QByteArray recorded = info.mid(pathLine + 6).split('\n').first();
    EXPECT_EQ(QUrl::fromPercentEncoding(recorded), shot) << info.toStdString();
    EXPECT_FALSE(files.moveToTrash(shot)) << "already gone";
}

TEST_F(LocalFileManagerTest, MoveToTrashOnAnotherMountUsesThatMountsTrash) {
    const QString mountPoint = pathTo(QStringLiteral("stick"));
    ScopedTmpfs stick(mountPoint, "size=1m,mode=0777");
    if (!stick.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs privileges this test does not have";
    }
    const QString shot = mountPoint + QStringLiteral("/Shot.png");
    TestFiles::writeFile(shot, "picture");

    ASSERT_TRUE(files.moveToTrash(shot)) << files.errorString().toStdString();

    EXPECT_FALSE(QFile::exists(shot));
    EXPECT_EQ(TestFiles::readFile(mountPoint +
                                  QStringLiteral("/.Trash-%1/files/Shot.png").arg(::getuid())),
              QByteArray("picture"));
    EXPECT_FALSE(QFile::exists(homeTrash() + QStringLiteral("/files/Shot.png")));
}

TEST_F(LocalFileManagerTest, AFileNoTrashTakesStaysWhereItIs) {
    // The home trash cannot be made: something that is not a folder has its name.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir(homeTrash()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dataHome));
    TestFiles::writeFile(homeTrash(), "not a folder");
    const QString shot = pathTo(QStringLiteral("Shot.png"));
    TestFiles::writeFile(shot, "picture");

    EXPECT_FALSE(files.moveToTrash(shot));
    QFile::remove(homeTrash());

    EXPECT_EQ(TestFiles::readFile(shot), QByteArray("picture"));
    EXPECT_FALSE(files.errorString().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/files/Shot.png")))
        << "nothing went into the working directory instead";
}

}  // namespace

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <latch>
#include <thread>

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

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Root writes into read-only folders anyway. While this lives, the calling
// thread (capabilities are per thread) loses that power, so a read-only folder
// refuses us as it refuses a user.
class WithoutAccessOverride {
public:
    WithoutAccessOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutAccessOverride() { ::syscall(SYS_capset, &header_, saved_); }
    WithoutAccessOverride(const WithoutAccessOverride&) = delete;
    WithoutAccessOverride& operator=(const WithoutAccessOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

// Files may grow to `bytes` at most while this lives; writing past it fails
// with EFBIG (the signal that would kill us is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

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

}  // namespace

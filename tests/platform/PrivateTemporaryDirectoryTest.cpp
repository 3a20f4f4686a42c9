/*
 * Checks where PrivateTemporaryDirectory puts its folder and what it refuses to use. The fixture
 * points XDG_RUNTIME_DIR and TMPDIR into a temporary folder of the test, so path() first chooses
 * "clipwren" in the runtime folder and otherwise a randomly named folder in the temporary one.
 * Further tests make instances and threads agree on one fallback, and plant links, files and
 * foreign directories at the expected names. The last one checks which files
 * removeLeftoverCaptures() deletes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "FileMode.h"
#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"
#include "platform/linux/PrivateTemporaryDirectory.h"

namespace {

// The members build on each other in the order they are declared: the folder names come from base,
// the variables from the names, and directory comes last, when both variables are set. Keep that
// order when adding members.
class PrivateTemporaryDirectoryTest : public ::testing::Test {
protected:
    PrivateTemporaryDirectoryTest() {
        QDir().mkpath(runtime);
        QDir().mkpath(tmp);
    }

    QTemporaryDir base;
    QString runtime = base.filePath(QStringLiteral("runtime"));
    QString tmp = base.filePath(QStringLiteral("tmp"));
    ScopedEnvironmentVariable runtimeVariable{"XDG_RUNTIME_DIR", runtime.toUtf8()};
    ScopedEnvironmentVariable tmpVariable{"TMPDIR", tmp.toUtf8()};
    QString runtimeChoice = runtime + QStringLiteral("/clipwren");
    // For user id 1000 this is "clipwren-1000-". The older name below lacks the final dash, so
    // fallbackEntries() does not count it.
    QString fallbackPrefix = u"clipwren-"_qs + QString::number(::geteuid()) + u'-';
    // Names anyone could create before us.
    QString oldFallbackName = tmp + QStringLiteral("/clipwren-") + QString::number(::geteuid());
    // Six letters after the prefix give this name the same shape as one made by mkdtemp, so the
    // name alone does not tell them apart.
    QString guessableFallbackName = tmp + u'/' + fallbackPrefix + u"AAAAAA"_qs;
    PrivateTemporaryDirectory directory;

    // Everything in the temporary folder that looks like one of our fallback directories.
    QStringList fallbackEntries(const QString& folder) const {
        // System and Hidden are included so that odd entries count too; without System, Qt leaves
        // out dangling links.
        return QDir(folder).entryList(
            {fallbackPrefix + u'*'},
            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A directory mkdtemp made for us in the temporary folder: a real directory, ours, 0700.
    void expectPrivateFallback(const std::optional<QString>& path) const {
        // This ends only the helper when it fails, so callers that dereference the path assert
        // has_value() again themselves.
        ASSERT_TRUE(path.has_value());
        const QRegularExpression shape(u"^"_qs +
                                       QRegularExpression::escape(tmp + u'/' + fallbackPrefix) +
                                       u"[A-Za-z0-9]{6}$"_qs);
        EXPECT_TRUE(shape.match(*path).hasMatch()) << path->toStdString();
        struct stat info {};
        // lstat looks at the entry itself. With stat, a link to a private directory would pass the
        // checks below.
        ASSERT_EQ(::lstat(QFile::encodeName(*path).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::geteuid());
        // The mask 07777 also covers the setuid, setgid and sticky bits, so none of them may be
        // set either.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
};

TEST_F(PrivateTemporaryDirectoryTest, CreatedPrivateInTheRuntimeDirectory) {
    EXPECT_EQ(directory.path(), runtimeChoice);
    EXPECT_EQ(modeOf(runtimeChoice), 0700u);
}

TEST_F(PrivateTemporaryDirectoryTest, RecreatedWhenRemovedMeanwhile) {
    ASSERT_EQ(directory.path(), runtimeChoice);
    ASSERT_TRUE(QDir(runtimeChoice).removeRecursively());

    // The same object has to notice that its directory is gone, so path() can't simply return a
    // remembered answer.
    EXPECT_EQ(directory.path(), runtimeChoice);
    EXPECT_EQ(modeOf(runtimeChoice), 0700u);
}

TEST_F(PrivateTemporaryDirectoryTest, LooserModeOfOurDirectoryIsTightened) {
    ASSERT_EQ(::mkdir(QFile::encodeName(runtimeChoice).constData(), 0700), 0);
    // The mode is set by chmod because the umask could take bits away from the mode given to
    // mkdir.
    ASSERT_EQ(::chmod(QFile::encodeName(runtimeChoice).constData(), 0777), 0);

    EXPECT_EQ(directory.path(), runtimeChoice);
    EXPECT_EQ(modeOf(runtimeChoice), 0700u);
}

TEST_F(PrivateTemporaryDirectoryTest, FallsBackToTmpWithoutAUsableRuntimeDirectory) {
    std::optional<QString> fallback;
    // The variable is in turn unset, empty, a relative path and an absolute path to a folder that
    // does not exist.
    for (const std::optional<QByteArray>& unusable :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""),
          std::optional<QByteArray>("relative/runtime"),
          std::optional<QByteArray>((base.path() + u"/missing"_qs).toUtf8())}) {
        SCOPED_TRACE(unusable.value_or("(unset)").constData());
        const ScopedEnvironmentVariable variable("XDG_RUNTIME_DIR", unusable);
        const auto path = directory.path();
        expectPrivateFallback(path);
        if (!fallback) {
            fallback = path;
        }
        // The first round makes the fallback, and the later ones must find it again instead of
        // adding another.
        EXPECT_EQ(path, fallback);
    }
    EXPECT_EQ(fallbackEntries(tmp).size(), 1);
}

class FallbackDirectoryTest : public PrivateTemporaryDirectoryTest {
protected:
    // The base class has already built directory with the variable set, so these tests also depend
    // on path() reading the environment at the time of the call.
    ScopedEnvironmentVariable noRuntime{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(FallbackDirectoryTest, MadeWithANewRandomNameEachTimeItIsGone) {
    const auto first = directory.path();
    expectPrivateFallback(first);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(QDir(*first).removeRecursively());

    const auto second = directory.path();
    expectPrivateFallback(second);
    // The name is random, so a removed directory does not come back under the name it had before.
    EXPECT_NE(second, first);
    EXPECT_EQ(fallbackEntries(tmp).size(), 1);
}

// The reopen channel of a second launch must meet the running one there.
TEST_F(FallbackDirectoryTest, ASecondInstanceFindsTheSameDirectory) {
    const auto running = directory.path();
    expectPrivateFallback(running);
    PrivateTemporaryDirectory launch;
    EXPECT_EQ(launch.path(), running);

    // Both follow when a cleaner removes it, whoever makes the new one.
    ASSERT_TRUE(running.has_value());
    ASSERT_TRUE(QDir(*running).removeRecursively());
    // This time the second instance makes the directory, and the first one has to move to it.
    const auto remade = launch.path();
    expectPrivateFallback(remade);
    EXPECT_EQ(directory.path(), remade);
    EXPECT_EQ(fallbackEntries(tmp).size(), 1);
}

// Threads stand in for launches: each has its own descriptors, as a process would. The
// race is narrow, so it is run many times.
TEST_F(FallbackDirectoryTest, LaunchesStartingTogetherSettleOnOneDirectory) {
    constexpr int launches = 8;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const QString folder = tmp + u"/round"_qs + QString::number(round);
        ASSERT_TRUE(QDir().mkpath(folder));
        // Set before the threads start and kept until they are joined, as changing the environment
        // while other threads read it is not allowed.
        const ScopedEnvironmentVariable roundTmp("TMPDIR", folder.toUtf8());
        // Sized in advance, so each thread writes only to its own element and no lock is needed.
        QStringList paths(launches);
        std::latch start(launches);
        std::vector<std::thread> threads;
        for (int launch = 0; launch < launches; ++launch) {
            threads.emplace_back([&, launch] {
                PrivateTemporaryDirectory own;
                // No thread goes on until all eight have arrived, which makes the calls to path()
                // start as close together as possible.
                start.arrive_and_wait();
                paths[launch] = own.path().value_or(u"(none)"_qs);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        paths.removeDuplicates();
        // One remaining value means that all launches agree. If each of them had failed, the value
        // would be "(none)", and the next check would catch it because the folder has no such
        // entry.
        ASSERT_EQ(paths.size(), 1) << paths.join(u' ').toStdString();
        ASSERT_EQ(fallbackEntries(folder), QStringList{QFileInfo(paths.front()).fileName()});
    }
}

// Anyone can lock the shared temporary folder; that only slows us down.
TEST_F(FallbackDirectoryTest, MadeEvenWhileSomeoneElseHoldsTheFolderLocked) {
    const int held = ::open(QFile::encodeName(tmp).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // flock locks belong to the open file description, so this one blocks other descriptors even
    // in the same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const auto before = std::chrono::steady_clock::now();
    expectPrivateFallback(directory.path());
    // The lock is still held at this point, so path() must stop waiting for it and go on without
    // it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(fallbackEntries(tmp).size(), 1);
    ::close(held);
}

TEST_F(FallbackDirectoryTest, FirstOfOurDirectoriesIsUsedAndItsLooserModeTightened) {
    // This one is created first but sorts last, which shows that the order of names decides and
    // not the order of creation.
    const QByteArray later = QFile::encodeName(tmp + u'/' + fallbackPrefix + u"zzzzzz"_qs);
    ASSERT_EQ(::mkdir(later.constData(), 0700), 0);
    const QByteArray first = QFile::encodeName(guessableFallbackName);
    ASSERT_EQ(::mkdir(first.constData(), 0700), 0);
    ASSERT_EQ(::chmod(first.constData(), 0777), 0);

    EXPECT_EQ(directory.path(), guessableFallbackName);
    EXPECT_EQ(modeOf(guessableFallbackName), 0700u);
    EXPECT_EQ(PrivateTemporaryDirectory().path(), guessableFallbackName);
}

// Something planted where our directory goes is never used, whatever it points at.
struct PlantedCase {
    // One kind of obstacle. plant puts it at path and may use base for anything it needs
    // elsewhere.
    const char* name;
    std::function<void(const QString& path, const QString& base)> plant;

    // GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const PlantedCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class PlantedDirectoryTest : public PrivateTemporaryDirectoryTest,
                             public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedDirectoryTest, IsRefusedInFavourOfTheFallback) {
    GetParam().plant(runtimeChoice, base.path());
    // A failed assertion or a skip inside plant returns only from that lambda, so the test has to
    // stop by itself.
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }

    expectPrivateFallback(directory.path());
}

// Planting names we could be guessed to use in the temporary folder does not keep us
// from a private directory there.
TEST_P(PlantedDirectoryTest, GuessableFallbackNamesArePassedOver) {
    // All three names are blocked: the runtime choice, the name without a random part, and one
    // that looks just like a real fallback.
    for (const QString& path : {runtimeChoice, oldFallbackName, guessableFallbackName}) {
        GetParam().plant(path, base.path());
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
    }

    const auto path = directory.path();
    expectPrivateFallback(path);
    EXPECT_NE(path, guessableFallbackName);
    // A second instance must pass over the same obstacles and find the directory that the first
    // one made.
    EXPECT_EQ(PrivateTemporaryDirectory().path(), path);
}

INSTANTIATE_TEST_SUITE_P(
    Plants, PlantedDirectoryTest,
    ::testing::Values(PlantedCase{"SymlinkToAPrivateDirectory",
                                  [](const QString& path, const QString& base) {
                                      const QString target = base + u"/elsewhere"_qs;
                                      // mkpath also succeeds when the folder exists, so the links
                                      // planted at several paths can share this target.
                                      QDir().mkpath(target);
                                      // The target has the permissions of a proper private
                                      // directory, which leaves the link itself as the only reason
                                      // to refuse it.
                                      QFile::setPermissions(target, QFile::ReadOwner |
                                                                        QFile::WriteOwner |
                                                                        QFile::ExeOwner);
                                      ASSERT_TRUE(QFile::link(target, path));
                                  }},
                      PlantedCase{"DanglingSymlink",
                                  [](const QString& path, const QString& base) {
                                      // The target does not exist, so a check that follows the
                                      // link would take the name for free.
                                      ASSERT_TRUE(QFile::link(base + u"/nowhere"_qs, path));
                                  }},
                      PlantedCase{"RegularFile",
                                  [](const QString& path, const QString&) {
                                      QFile file(path);
                                      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                  }},
                      PlantedCase{"DirectoryOfAnotherUser",
                                  [](const QString& path, const QString&) {
                                      const QByteArray native = QFile::encodeName(path);
                                      ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
                                      // Giving a directory away normally needs root, so this case
                                      // is skipped for ordinary users.
                                      if (::chown(native.constData(), 65534, 65534) != 0) {
                                          GTEST_SKIP()
                                              << "needs permission to give a directory away";
                                      }
                                  }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PrivateTemporaryDirectoryTest, RemovesOnlyLeftoverCaptureAndPreviewFiles) {
    const auto path = directory.path();
    ASSERT_TRUE(path.has_value());
    const QDir dir(*path);
    const QStringList leftovers{u"Clipwren-0F8E3C1A-1B2C-4D5E-8F90-A1B2C3D4E5F6.png"_qs,
                                u"Clipwren-x.png"_qs, u"Clipwren-x-thumbnail.ppm"_qs};
    // Near misses: a further suffix after .png, names without the prefix, and the prefix in lower
    // case, which shows that case matters.
    const QStringList kept{u"Clipwren-x.png.part"_qs, u"Preview.png"_qs, u"reopen.lock"_qs,
                           u"clipwren-x.png"_qs};
    for (const QString& name : leftovers + kept) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // It is named like a capture but is a directory, so it has to stay.
    ASSERT_TRUE(dir.mkdir(u"Clipwren-folder.png"_qs));
    ASSERT_TRUE(dir.mkdir(TemporaryDirectory::previewFolderName));
    QFile preview(dir.filePath(TemporaryDirectory::previewFolderName + u"/Shot.png"_qs));
    ASSERT_TRUE(preview.open(QIODevice::WriteOnly));
    preview.close();

    directory.removeLeftoverCaptures();

    // The preview folder is missing from this list on purpose: it must be gone together with the
    // picture inside it.
    QStringList expected = kept + QStringList{u"Clipwren-folder.png"_qs};
    // Both lists go through the same sort, so the order in which the folder is read does not
    // matter.
    expected.sort();
    QStringList remaining = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    remaining.sort();
    EXPECT_EQ(remaining, expected);
}

}  // namespace

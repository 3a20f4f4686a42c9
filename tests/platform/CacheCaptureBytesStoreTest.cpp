// Recent captures' bytes on disk: read back exactly, refused once anything
// changed the file, gone with their last holder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>

#include "FileMode.h"
#include "ScopedEnvironmentVariable.h"
#include "models/EncodedBytesOnDisk.h"
#include "platform/linux/CacheCaptureBytesStore.h"

namespace {

// Exercises the on-disk store for capture bytes against a throwaway cache folder. The fixture
// points XDG_CACHE_HOME into a temporary directory, and tests keep bytes through the store, then
// inspect or alter the resulting file directly in the folder. What the returned holder reads
// afterwards, and which files remain, decides each case. The parameterised suite runs one check
// over several ways of tampering; the last tests cover cleanup and a folder replaced by a link.
// The generator's fixed seed gives the same bytes on each run.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& byte : bytes) {
        byte = char(generator.bounded(256));
    }
    return bytes;
}

// Returns void because the ASSERT macros need it. A failure therefore ends only this helper, and
// the caller carries on with the test marked as failed. The file is closed on return, so the bytes
// are on disk by then.
void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(mode)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class CacheCaptureBytesStoreTest : public ::testing::Test {
protected:
    // QDir::System also lists links whose target is gone, so a dangling link would still be
    // counted.
    QStringList keptFiles() const { return QDir(folder).entryList(QDir::Files | QDir::System); }
    // Empty unless there is exactly one file, so callers assert on it before using the path.
    QString onlyKeptFile() const {
        const QStringList files = keptFiles();
        return files.size() == 1 ? folder + u'/' + files.first() : QString();
    }

    // Declaration order matters: the variable is set before the store is constructed, and on
    // teardown the store goes before the variable is restored and the directory deleted.
    QTemporaryDir base;
    QString cache = base.filePath(QStringLiteral("cache"));
    ScopedEnvironmentVariable cacheVariable{"XDG_CACHE_HOME", cache.toUtf8()};
    QString folder = cache + QStringLiteral("/clipwren/recent");
    CacheCaptureBytesStore store;
    // Zeros, high bytes and more than one read's worth.
    QByteArray bytes = randomBytes(3 * 1024 * 1024 + 17);
};

TEST_F(CacheCaptureBytesStoreTest, BytesAreReadBackExactlyFromAPrivateFileThatGoesWithTheHolder) {
    auto kept = store.keep(bytes);
    ASSERT_NE(kept, nullptr);

    EXPECT_EQ(kept->read(), bytes);
    EXPECT_EQ(kept->read(), bytes) << "a second read gives the same";
    const QString file = onlyKeptFile();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(modeOf(cache + QStringLiteral("/clipwren")), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);

    auto other = store.keep(QByteArrayLiteral("another"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->read(), QByteArrayLiteral("another"));
    // Dropping one holder must take only its own file, so the other's is still there.
    kept.reset();
    EXPECT_EQ(keptFiles().size(), 1);
    other.reset();
    EXPECT_TRUE(keptFiles().isEmpty());
}

// The name becomes the test's suffix, so it must be unique and alphanumeric.
struct Change {
    const char* name;
    std::function<void(const QString& path)> apply;
};

class CacheCaptureBytesChangeTest : public CacheCaptureBytesStoreTest,
                                    public ::testing::WithParamInterface<Change> {};

TEST_P(CacheCaptureBytesChangeTest, AFileChangedSinceItWasWrittenIsNotHandedOut) {
    const auto kept = store.keep(bytes);
    ASSERT_NE(kept, nullptr);
    const QString file = onlyKeptFile();
    ASSERT_FALSE(file.isEmpty());

    GetParam().apply(file);

    // A changed file gives no value at all, rather than the altered bytes.
    EXPECT_EQ(kept->read(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CacheCaptureBytesChangeTest,
    ::testing::Values(
        Change{"Removed", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
        Change{"CutShort", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 1000)); }},
        Change{"Grown",
               [](const QString& path) {
                   // Four bytes more: 3145745 becomes 3145749, with the original content intact
                   // before them.
                   writeFile(path, QByteArrayLiteral("more"), QIODevice::Append);
               }},
        // Same size, other bytes, and a time of its own (a quick rewrite can
        // share the clock tick of the first write).
        Change{"RewrittenInPlace",
               [](const QString& path) {
                   // ReadWrite does not truncate and starts at offset 0, so only the first four
                   // bytes are replaced.
                   QFile file(path);
                   ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                   ASSERT_TRUE(file.write(QByteArrayLiteral("XXXX")) == 4);
                   // Closed before the times are set, since a buffered write flushed later would
                   // move the modification time again.
                   file.close();
                   const struct timespec times[2] = {{946684800, 0}, {946684800, 0}};
                   ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0),
                             0);
               }},
        Change{"ReplacedByAnotherFile",
               [](const QString& path) {
                   // Content and size stay identical; only the file behind the name is a different
                   // one.
                   const QString other = path + QStringLiteral(".new");
                   QFile source(path);
                   ASSERT_TRUE(source.open(QIODevice::ReadOnly));
                   writeFile(other, source.readAll(), QIODevice::WriteOnly);
                   ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                      QFile::encodeName(path).constData()),
                             0);
               }},
        Change{"SwappedForASymlinkToACopy",
               [](const QString& path) {
                   const QString copy = path + QStringLiteral(".copy");
                   ASSERT_TRUE(QFile::copy(path, copy));
                   // QFile::link does not overwrite, so the name has to be free first. Following
                   // the link would still yield the right bytes.
                   ASSERT_TRUE(QFile::remove(path));
                   ASSERT_TRUE(QFile::link(copy, path));
               }}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(CacheCaptureBytesStoreTest, LeftoversOfAnEarlierRunAreRemovedAndNothingElse) {
    // Nothing has been kept yet, so the folder must be made by hand.
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/capture-1b2c"), bytes, QIODevice::WriteOnly);
    writeFile(folder + QStringLiteral("/notes.txt"), "mine", QIODevice::WriteOnly);

    store.removeLeftovers();

    EXPECT_EQ(keptFiles(), QStringList{"notes.txt"});
}

TEST_F(CacheCaptureBytesStoreTest, AFolderThatIsNotOursIsNotWrittenInto) {
    const QString elsewhere = base.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Only the parent is created, leaving the last path component free to be the link.
    ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/clipwren")));
    ASSERT_TRUE(QFile::link(elsewhere, folder));

    EXPECT_EQ(store.keep(bytes), nullptr);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

}  // namespace

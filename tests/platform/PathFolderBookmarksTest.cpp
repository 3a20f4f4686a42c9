#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "platform/linux/PathFolderBookmarks.h"

namespace {

class PathFolderBookmarksTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PathFolderBookmarks bookmarks;
};

TEST_F(PathFolderBookmarksTest, FolderRoundTripsThroughItsBookmark) {
    const QString folder = dir.filePath(QStringLiteral("Shots ünï 📸"));
    ASSERT_TRUE(QDir().mkpath(folder));

    const auto bookmark = bookmarks.makeBookmark(folder);
    ASSERT_TRUE(bookmark.has_value());
    EXPECT_EQ(*bookmark, folder.toUtf8());

    const auto resolved = bookmarks.resolve(*bookmark);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->folderPath, folder);
    EXPECT_FALSE(resolved->stale);
}

TEST_F(PathFolderBookmarksTest, BookmarkHoldsTheCleanAbsolutePath) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("a/b"))));

    EXPECT_EQ(bookmarks.makeBookmark(dir.filePath(QStringLiteral("a/./b/../b/"))),
              dir.filePath(QStringLiteral("a/b")).toUtf8());
}

TEST_F(PathFolderBookmarksTest, NoBookmarkForWhatIsNotAFolder) {
    QFile file(dir.filePath(QStringLiteral("file.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    EXPECT_EQ(bookmarks.makeBookmark(file.fileName()), std::nullopt);
    EXPECT_EQ(bookmarks.makeBookmark(dir.filePath(QStringLiteral("missing"))), std::nullopt);
    EXPECT_EQ(bookmarks.makeBookmark(QString()), std::nullopt);
}

TEST_F(PathFolderBookmarksTest, ResolutionFailsOnceThePathIsNoLongerAFolder) {
    const QString folder = dir.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto bookmark = bookmarks.makeBookmark(folder);
    ASSERT_TRUE(bookmark.has_value());

    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(bookmarks.resolve(*bookmark), std::nullopt);

    QFile sameNameFile(folder);
    ASSERT_TRUE(sameNameFile.open(QIODevice::WriteOnly));
    EXPECT_EQ(bookmarks.resolve(*bookmark), std::nullopt);
    // Still the folder the user chose, for when it comes back.
    EXPECT_EQ(bookmarks.recordedPath(*bookmark), folder);
}

TEST_F(PathFolderBookmarksTest, RelativeOrEmptyBytesDoNotResolve) {
    EXPECT_EQ(bookmarks.resolve(QByteArray()), std::nullopt);
    // "." is a directory, but relative to whatever the working directory is today.
    EXPECT_EQ(bookmarks.resolve("."), std::nullopt);
    EXPECT_EQ(bookmarks.recordedPath(QByteArray()), std::nullopt);
    EXPECT_EQ(bookmarks.recordedPath("."), std::nullopt);
}

TEST_F(PathFolderBookmarksTest, AccessIsAlwaysGranted) {
    EXPECT_TRUE(bookmarks.startAccessing(dir.path()));
    bookmarks.stopAccessing(dir.path());
    EXPECT_TRUE(bookmarks.startAccessing(dir.filePath(QStringLiteral("missing"))));
}

}  // namespace

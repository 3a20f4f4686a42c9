#include "platform/linux/PathFolderBookmarks.h"

#include <QDir>
#include <QFileInfo>

std::optional<QByteArray> PathFolderBookmarks::makeBookmark(const QString& folderPath) const {
    if (folderPath.isEmpty()) {
        return std::nullopt;
    }
    // Like a real bookmark, one can only be made for a folder that exists.
    const QFileInfo folder(folderPath);
    if (!folder.isDir()) {
        return std::nullopt;
    }
    return QDir::cleanPath(folder.absoluteFilePath()).toUtf8();
}

std::optional<FolderBookmarks::Resolved> PathFolderBookmarks::resolve(
    const QByteArray& bookmark) const {
    const QString path = QString::fromUtf8(bookmark);
    // Relative bytes would resolve against whatever the working directory is today.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isDir()) {
        return std::nullopt;
    }
    return Resolved{QDir::cleanPath(path), false};
}

std::optional<QString> PathFolderBookmarks::recordedPath(const QByteArray& bookmark) const {
    const QString path = QString::fromUtf8(bookmark);
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

bool PathFolderBookmarks::startAccessing(const QString& /*folderPath*/) {
    return true;
}

void PathFolderBookmarks::stopAccessing(const QString& /*folderPath*/) {}

/*
 * Encodes a folder path in a readable bookmark and decodes it again, with sets and a map that
 * decide how resolving turns out. Access calls are only recorded; they do not affect what
 * resolves.
 */
#pragma once

#include <QSet>

#include "platform/FolderBookmarks.h"

// Bookmarks are "bookmark:" plus the path; a test decides which folders exist,
// which bookmarks resolve as stale, and whether making one fails.
class FakeFolderBookmarks : public FolderBookmarks {
public:
    // Does not look at existingFolders, so a bookmark can be made for a folder that will not
    // resolve.
    std::optional<QByteArray> makeBookmark(const QString& folderPath) const override {
        if (failMaking) {
            return std::nullopt;
        }
        return QByteArray("bookmark:") + folderPath.toUtf8();
    }
    std::optional<Resolved> resolve(const QByteArray& bookmark) const override {
        if (!bookmark.startsWith("bookmark:")) {
            return std::nullopt;
        }
        QString path = QString::fromUtf8(bookmark.mid(9));
        // The move is applied first, so existence and staleness are judged by the new path: with
        // "/a" moved to "/b", existingFolders must hold "/b".
        path = movedFolders.value(path, path);
        if (!existingFolders.contains(path)) {
            return std::nullopt;
        }
        return Resolved{path, staleFolders.contains(path)};
    }
    // Gives the path as it was when the bookmark was made, ignoring moves and whether the folder
    // exists.
    std::optional<QString> recordedPath(const QByteArray& bookmark) const override {
        if (!bookmark.startsWith("bookmark:")) {
            return std::nullopt;
        }
        return QString::fromUtf8(bookmark.mid(9));
    }
    bool startAccessing(const QString& folderPath) override {
        // Recorded even when grantAccess is false, so refused attempts show up too.
        accessed.append(folderPath);
        return grantAccess;
    }
    void stopAccessing(const QString& folderPath) override { stopped.append(folderPath); }

    QSet<QString> existingFolders;
    QSet<QString> staleFolders;
    QMap<QString, QString> movedFolders;  // old path -> new path
    bool failMaking = false;
    bool grantAccess = true;
    QStringList accessed;
    QStringList stopped;
};

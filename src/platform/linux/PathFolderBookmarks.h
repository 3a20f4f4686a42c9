#pragma once

#include "platform/FolderBookmarks.h"

// Folder "bookmarks" on Linux are the folder's absolute path in UTF-8. There is
// no sandbox, so access needs no bracketing and a path is never stale.
class PathFolderBookmarks final : public FolderBookmarks {
public:
    std::optional<QByteArray> makeBookmark(const QString& folderPath) const override;
    std::optional<Resolved> resolve(const QByteArray& bookmark) const override;
    std::optional<QString> recordedPath(const QByteArray& bookmark) const override;
    bool startAccessing(const QString& folderPath) override;
    void stopAccessing(const QString& folderPath) override;
};

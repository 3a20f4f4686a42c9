#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Turns a chosen folder into bytes that can be stored, and back again, and
// brackets access to it. On Linux the bytes are the folder's absolute path.
class FolderBookmarks {
public:
    struct Resolved {
        QString folderPath;
        bool stale = false;  // the bytes should be made afresh
    };

    virtual ~FolderBookmarks() = default;

    virtual std::optional<QByteArray> makeBookmark(const QString& folderPath) const = 0;
    // Nothing when the bytes no longer lead to a directory.
    virtual std::optional<Resolved> resolve(const QByteArray& bookmark) const = 0;
    // The folder the bookmark was made for, also when it does not resolve now
    // (a drive that is not plugged in); nothing when the bytes name no folder.
    virtual std::optional<QString> recordedPath(const QByteArray& bookmark) const = 0;
    virtual bool startAccessing(const QString& folderPath) = 0;
    virtual void stopAccessing(const QString& folderPath) = 0;
};

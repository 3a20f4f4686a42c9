#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The file operations behind saved captures. Writes are all-or-nothing: a
// reader never sees a half-written file, and a failed write leaves nothing
// behind. Only the operations that say so may replace an existing entry.
class FileManager {
public:
    enum class Outcome {
        done,
        nameTaken,  // something already exists at the target; nothing was changed
        failed,
    };

    // What tells one version of a file from the next: a file written,
    // replaced or touched since has another stamp.
    struct FileStamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNanoseconds = 0;

        bool operator==(const FileStamp&) const = default;
    };

    virtual ~FileManager() = default;

    // The user's Desktop folder (XDG_DESKTOP_DIR); nothing when there is none.
    virtual std::optional<QString> desktopDirectory() const = 0;
    // Anything at the path counts: a file, a folder, a dangling link.
    virtual bool exists(const QString& path) const = 0;
    // Creates the folder with any missing parents; an existing folder is fine.
    virtual bool createDirectory(const QString& path) = 0;
    // Writes a file that did not exist before; never replaces anything.
    virtual Outcome writeNewFile(const QString& path, const QByteArray& bytes) = 0;
    // Writes the file in one step, replacing whatever was there.
    virtual bool writeReplacing(const QString& path, const QByteArray& bytes) = 0;
    // Moves a file to a new name without ever replacing another entry.
    virtual Outcome moveWithoutReplacing(const QString& from, const QString& to) = 0;
    // Removes the file for good; for files of our own the user never chose.
    virtual bool remove(const QString& path) = 0;
    // Moves the file to the user's trash, where it can be restored from. False
    // when no trash can take it; the file then stays where it was.
    virtual bool moveToTrash(const QString& path) = 0;
    // The stamp of the file at the path; nothing when there is no file there.
    virtual std::optional<FileStamp> stamp(const QString& path) const = 0;
    // The longest file name the folder's file system accepts, in UTF-8 bytes.
    virtual int maximumFileNameLength(const QString& folder) const = 0;
    // Why the last operation that failed did, in the system's words; empty
    // when nothing has failed yet.
    virtual QString errorString() const = 0;
};

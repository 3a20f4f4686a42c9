#pragma once

#include <QByteArray>
#include <QSet>
#include <mutex>

#include "platform/FileManager.h"

// Capture files on local POSIX file systems. Every new file is written
// completely into a temporary file in the target's folder and then committed
// with a call that fails rather than replace (a no-replace link or rename),
// so a name another program takes meanwhile is reported instead of lost. The
// temporary file has no name wherever the file system allows; hidden named
// ones that a crash left behind are swept from a folder when we write there.
class LocalFileManager final : public FileManager {
public:
    // How writeNewFile gets a finished file under its name. The program lets
    // the file system decide; tests force each fallback to exercise it.
    enum class NewFileCommit {
        automatic,                // unnamed temporary file where supported, else the next
        namedTemporaryAndLink,    // hidden temporary file, hard link, unlink
        namedTemporaryAndRename,  // hidden temporary file, rename without replacing
    };

    // How an unnamed temporary file is given its name: directly from its
    // descriptor where the kernel lets us, else through the process's
    // descriptor folder. Tests take either away to exercise what follows.
    struct UnnamedFileLinks {
        bool fromDescriptor = true;
        QByteArray descriptorFolder = QByteArrayLiteral("/proc/self/fd");
    };

    // A hidden temporary file of ours this old is left over from a run that
    // ended half-way; a younger one may still be in use.
    static constexpr int staleTemporarySeconds = 60;

    explicit LocalFileManager(NewFileCommit commit = NewFileCommit::automatic);
    LocalFileManager(NewFileCommit commit, UnnamedFileLinks links);

    std::optional<QString> desktopDirectory() const override;
    bool exists(const QString& path) const override;
    bool createDirectory(const QString& path) override;
    Outcome writeNewFile(const QString& path, const QByteArray& bytes) override;
    bool writeReplacing(const QString& path, const QByteArray& bytes) override;
    Outcome moveWithoutReplacing(const QString& from, const QString& to) override;
    bool remove(const QString& path) override;
    bool moveToTrash(const QString& path) override;
    int maximumFileNameLength(const QString& folder) const override;
    QString errorString() const override;
    std::optional<FileStamp> stamp(const QString& path) const override;

private:
    enum class UnnamedLink { done, nameTaken, failed, impossible };

    Outcome writeNewFileUnnamed(const QByteArray& target, const QByteArray& bytes);
    // Names an unnamed temporary file; `impossible` (errno kept) when this
    // system cannot name one at all, so a named temporary file must do.
    UnnamedLink linkUnnamed(int fd, const QByteArray& target) const;
    // Writes `bytes` into an unnamed file in `folder` and gives it a fresh
    // hidden name there; false with `unsupported` set when the file system
    // offers no unnamed files or no way to name them.
    bool writeUnnamedUnderTemporaryName(const QByteArray& folder, const QByteArray& bytes,
                                        QByteArray& path, bool& unsupported);
    void sweepStaleTemporaries(const QByteArray& folder);
    void noteFailure(int error);

    NewFileCommit commit_;
    UnnamedFileLinks links_;
    // Writers on several threads share one manager.
    mutable std::mutex mutex_;
    QString errorString_;
    // Folders swept since we started, where no temporary file of ours was
    // waiting to grow stale: a later write there need not look again.
    QSet<QByteArray> sweptFolders_;
};

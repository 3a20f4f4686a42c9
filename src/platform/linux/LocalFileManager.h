#pragma once

#include "platform/FileManager.h"

// Capture files on local POSIX file systems. Every new file is written
// completely into a temporary file in the target's folder and then committed
// with a call that fails rather than replace (a no-replace link or rename),
// so a name another program takes meanwhile is reported instead of lost.
class LocalFileManager final : public FileManager {
public:
    // How writeNewFile gets a finished file under its name. The program lets
    // the file system decide; tests force each fallback to exercise it.
    enum class NewFileCommit {
        automatic,                // unnamed temporary file where supported, else the next
        namedTemporaryAndLink,    // hidden temporary file, hard link, unlink
        namedTemporaryAndRename,  // hidden temporary file, rename without replacing
    };

    explicit LocalFileManager(NewFileCommit commit = NewFileCommit::automatic);

    std::optional<QString> desktopDirectory() const override;
    bool exists(const QString& path) const override;
    bool createDirectory(const QString& path) override;
    Outcome writeNewFile(const QString& path, const QByteArray& bytes) override;
    bool writeReplacing(const QString& path, const QByteArray& bytes) override;
    Outcome moveWithoutReplacing(const QString& from, const QString& to) override;
    bool remove(const QString& path) override;
    int maximumFileNameLength(const QString& folder) const override;

private:
    NewFileCommit commit_;
};

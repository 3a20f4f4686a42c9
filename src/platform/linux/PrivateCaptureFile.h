#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <optional>

#include "models/EncodedBytesOnDisk.h"

// One capture's bytes in a file of our private cache folder. The file is
// known by what it was right after writing (device, inode, size, change
// time), so anything that changed it since is noticed rather than handed out
// as the capture. It is removed when this object goes.
class PrivateCaptureFile final : public EncodedBytesOnDisk {
public:
    // Writes `bytes` to `path`, which must not exist yet, with mode 0600;
    // nothing when that fails, and then no file is left.
    static std::shared_ptr<const PrivateCaptureFile> write(const QByteArray& path,
                                                           const QByteArray& bytes);

    ~PrivateCaptureFile() override;
    PrivateCaptureFile(const PrivateCaptureFile&) = delete;
    PrivateCaptureFile& operator=(const PrivateCaptureFile&) = delete;

    std::optional<QByteArray> read() const override;

    const QByteArray& path() const { return path_; }

    // Public for make_shared only: `write` makes these.
    PrivateCaptureFile(QByteArray path, const struct stat& written);

private:
    // Whether `now` describes the file as it was written.
    bool isAsWritten(const struct stat& now) const;

    QByteArray path_;
    struct stat written_;
};

/*
 * Writes bytes to a newly created file and hands them back only while fstat still describes that
 * same file. write() takes the reference stat once the last byte is in and passes it to the object
 * it returns. read() opens the path again and compares against that stat before and after reading,
 * so a replaced or altered file yields nothing.
 */
#include "platform/linux/PrivateCaptureFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/linux/FileDescriptor.h"

namespace {

// One call may take only part: if 4 of 10 bytes go out, the loop continues at data + 4 with 6
// left. Size 0 succeeds without a call.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool readAll(int fd, char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, data, std::size_t(size));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended before size bytes arrived; it must fail here or the loop would
        // never end.
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= got;
    }
    return true;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::shared_ptr<const PrivateCaptureFile> PrivateCaptureFile::write(const QByteArray& path,
                                                                    const QByteArray& bytes) {
    // O_EXCL refuses an existing name, even a symlink, so the unlink below is reached only after
    // this call created the file.
    FileDescriptor file(::open(
        path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file.valid()) {
        return nullptr;
    }
    struct stat written {};
    if (!writeAll(file.get(), bytes.constData(), bytes.size()) ||
        ::fstat(file.get(), &written) != 0) {
        ::unlink(path.constData());
        return nullptr;
    }
    return std::make_shared<const PrivateCaptureFile>(path, written);
}

PrivateCaptureFile::PrivateCaptureFile(QByteArray path, const struct stat& written)
    : path_(std::move(path)), written_(written) {}

PrivateCaptureFile::~PrivateCaptureFile() {
    ::unlink(path_.constData());
}

// The ctime also moves on a chmod or a new hard link, so those make read() refuse too, even with
// the bytes intact.
bool PrivateCaptureFile::isAsWritten(const struct stat& now) const {
    return now.st_dev == written_.st_dev && now.st_ino == written_.st_ino &&
           now.st_size == written_.st_size && sameTime(now.st_mtim, written_.st_mtim) &&
           sameTime(now.st_ctim, written_.st_ctim);
}

std::optional<QByteArray> PrivateCaptureFile::read() const {
    FileDescriptor file(::open(path_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat before {};
    if (!file.valid() || ::fstat(file.get(), &before) != 0 || !isAsWritten(before)) {
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(before.st_size), Qt::Uninitialized);
    struct stat after {};
    // Read whole and unchanged meanwhile.
    if (!readAll(file.get(), bytes.data(), bytes.size()) || ::fstat(file.get(), &after) != 0 ||
        !isAsWritten(after)) {
        return std::nullopt;
    }
    return bytes;
}

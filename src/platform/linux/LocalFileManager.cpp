#include "platform/linux/LocalFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>

// No write here is followed by fsync: these are screenshots, and the
// all-or-nothing promise is against the program failing half-way (a crash, a
// full disk), not against a power cut before the kernel flushes its cache.

namespace {

constexpr int fallbackNameLength = 255;
constexpr int temporaryNameAttempts = 100;

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            return false;  // no progress and no error: give up rather than spin
        }
        data += written;
        left -= written;
    }
    return true;
}

// A file in `folder` that has no name yet, so nothing is left behind if we
// stop half-way, even when the program is killed. -1 with errno when it cannot
// be made.
int openUnnamedTemporary(const QByteArray& folder) {
    return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool unnamedTemporariesUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool hardLinksUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP;
}

// A new hidden file in `folder` with a name of our own, short enough for any
// target name's folder. The mode is the umask's, as for any new file.
int openNamedTemporary(const QByteArray& folder, QByteArray& path) {
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        path = folder + "/.clipwren-" +
               QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        const int fd =
            ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Writes and closes a named temporary file; on failure it is removed again.
bool writeNamedTemporary(const QByteArray& folder, const QByteArray& bytes, QByteArray& path) {
    const int fd = openNamedTemporary(folder, path);
    if (fd < 0) {
        return false;
    }
    bool written = writeAll(fd, bytes);
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(path.constData());
    }
    return written;
}

FileManager::Outcome renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return FileManager::Outcome::done;
    }
    return errno == EEXIST ? FileManager::Outcome::nameTaken : FileManager::Outcome::failed;
}

// Puts a finished named temporary file in place without replacing anything,
// and removes the temporary name whatever happens.
FileManager::Outcome commitNamedTemporary(const QByteArray& temporary, const QByteArray& target,
                                          bool tryLink) {
    if (tryLink) {
        if (::link(temporary.constData(), target.constData()) == 0) {
            ::unlink(temporary.constData());
            return FileManager::Outcome::done;
        }
        const int error = errno;
        if (!hardLinksUnsupported(error)) {
            ::unlink(temporary.constData());
            return error == EEXIST ? FileManager::Outcome::nameTaken : FileManager::Outcome::failed;
        }
    }
    const FileManager::Outcome outcome = renameWithoutReplacing(temporary, target);
    if (outcome != FileManager::Outcome::done) {
        ::unlink(temporary.constData());
    }
    return outcome;
}

FileManager::Outcome writeThroughNamedTemporary(const QByteArray& target, const QByteArray& bytes,
                                                bool tryLink) {
    QByteArray temporary;
    if (!writeNamedTemporary(folderOf(target), bytes, temporary)) {
        return FileManager::Outcome::failed;
    }
    return commitNamedTemporary(temporary, target, tryLink);
}

}  // namespace

LocalFileManager::LocalFileManager(NewFileCommit commit) : commit_(commit) {}

std::optional<QString> LocalFileManager::desktopDirectory() const {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) {
        return std::nullopt;
    }
    return desktop;
}

bool LocalFileManager::exists(const QString& path) const {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool LocalFileManager::createDirectory(const QString& path) {
    return QDir().mkpath(path);
}

FileManager::Outcome LocalFileManager::writeNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    if (commit_ == NewFileCommit::namedTemporaryAndRename) {
        return writeThroughNamedTemporary(target, bytes, false);
    }
    if (commit_ == NewFileCommit::namedTemporaryAndLink) {
        return writeThroughNamedTemporary(target, bytes, true);
    }

    const int fd = openUnnamedTemporary(folderOf(target));
    if (fd < 0) {
        return unnamedTemporariesUnsupported(errno)
                   ? writeThroughNamedTemporary(target, bytes, true)
                   : Outcome::failed;
    }
    if (!writeAll(fd, bytes)) {
        ::close(fd);
        return Outcome::failed;
    }
    // Linking through /proc gives the unnamed file its name, and like link()
    // it fails with EEXIST instead of replacing what is there.
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) !=
        0) {
        const int error = errno;
        ::close(fd);
        if (hardLinksUnsupported(error)) {
            return writeThroughNamedTemporary(target, bytes, false);
        }
        return error == EEXIST ? Outcome::nameTaken : Outcome::failed;
    }
    if (::close(fd) != 0) {
        // Only network file systems report write errors this late; the file
        // under the name is then not the one we meant to write.
        ::unlink(target.constData());
        return Outcome::failed;
    }
    return Outcome::done;
}

bool LocalFileManager::writeReplacing(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    if (!writeNamedTemporary(folderOf(target), bytes, temporary)) {
        return false;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

FileManager::Outcome LocalFileManager::moveWithoutReplacing(const QString& from,
                                                            const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return Outcome::done;
    }
    if (errno == EEXIST) {
        return Outcome::nameTaken;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return Outcome::failed;
    }
    // The file system cannot rename without replacing: a hard link claims the
    // new name just as safely, then the old name goes.
    if (::link(source.constData(), target.constData()) != 0) {
        return errno == EEXIST ? Outcome::nameTaken : Outcome::failed;
    }
    if (::unlink(source.constData()) != 0) {
        ::unlink(target.constData());
        return Outcome::failed;
    }
    return Outcome::done;
}

bool LocalFileManager::remove(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

int LocalFileManager::maximumFileNameLength(const QString& folder) const {
    const long length = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return length > 0 ? static_cast<int>(length) : fallbackNameLength;
}

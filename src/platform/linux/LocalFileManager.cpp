#include "platform/linux/LocalFileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtDebug>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

// No write here is followed by fsync: these are screenshots, and the
// all-or-nothing promise is against the program failing half-way (a crash, a
// full disk), not against a power cut before the kernel flushes its cache.

namespace {

constexpr int fallbackNameLength = 255;
constexpr int temporaryNameAttempts = 100;

const QByteArray temporaryPrefix = QByteArrayLiteral(".clipwren-");
const QByteArray temporarySuffix = QByteArrayLiteral(".tmp");

// Runs a clean-up step without letting it change errno, which still has to
// say why the operation failed.
template <typename Step>
void keepingErrno(Step step) {
    const int error = errno;
    step();
    errno = error;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// A fresh hidden name of ours in `folder`, short enough for any folder.
QByteArray temporaryNameIn(const QByteArray& folder) {
    return folder + '/' + temporaryPrefix +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16) + temporarySuffix;
}

// Only names exactly like the ones temporaryNameIn makes.
bool isTemporaryName(QByteArrayView name) {
    if (!name.startsWith(temporaryPrefix) || !name.endsWith(temporarySuffix)) {
        return false;
    }
    const QByteArrayView middle = name.sliced(
        temporaryPrefix.size(), name.size() - temporaryPrefix.size() - temporarySuffix.size());
    if (middle.isEmpty() || middle.size() > 16) {
        return false;
    }
    for (const char c : middle) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(c)) {
            return false;
        }
    }
    return true;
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
            errno = EIO;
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

// A new hidden file in `folder` with a name of our own. The mode is the
// umask's, as for any new file.
int openNamedTemporary(const QByteArray& folder, QByteArray& path) {
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        path = temporaryNameIn(folder);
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
    const bool written = writeAll(fd, bytes);
    if (!written) {
        keepingErrno([&] { ::close(fd); });
    }
    if (!written || ::close(fd) != 0) {
        keepingErrno([&] { ::unlink(path.constData()); });
        return false;
    }
    return true;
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
            errno = error;
            return error == EEXIST ? FileManager::Outcome::nameTaken : FileManager::Outcome::failed;
        }
    }
    const FileManager::Outcome outcome = renameWithoutReplacing(temporary, target);
    if (outcome != FileManager::Outcome::done) {
        keepingErrno([&] { ::unlink(temporary.constData()); });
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

QString systemErrorText(int error) {
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

}  // namespace

LocalFileManager::LocalFileManager(NewFileCommit commit)
    : LocalFileManager(commit, UnnamedFileLinks()) {}

LocalFileManager::LocalFileManager(NewFileCommit commit, UnnamedFileLinks links)
    : commit_(commit), links_(std::move(links)) {}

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
    sweepStaleTemporaries(folderOf(target));
    Outcome outcome = Outcome::failed;
    switch (commit_) {
        case NewFileCommit::namedTemporaryAndRename:
            outcome = writeThroughNamedTemporary(target, bytes, false);
            break;
        case NewFileCommit::namedTemporaryAndLink:
            outcome = writeThroughNamedTemporary(target, bytes, true);
            break;
        case NewFileCommit::automatic:
            outcome = writeNewFileUnnamed(target, bytes);
            break;
    }
    if (outcome == Outcome::failed) {
        noteFailure(errno);
    }
    return outcome;
}

FileManager::Outcome LocalFileManager::writeNewFileUnnamed(const QByteArray& target,
                                                           const QByteArray& bytes) {
    const int fd = openUnnamedTemporary(folderOf(target));
    if (fd < 0) {
        return unnamedTemporariesUnsupported(errno)
                   ? writeThroughNamedTemporary(target, bytes, true)
                   : Outcome::failed;
    }
    if (!writeAll(fd, bytes)) {
        keepingErrno([fd] { ::close(fd); });
        return Outcome::failed;
    }
    switch (linkUnnamed(fd, target)) {
        case UnnamedLink::done:
            break;
        case UnnamedLink::nameTaken:
            ::close(fd);
            return Outcome::nameTaken;
        case UnnamedLink::failed:
            keepingErrno([fd] { ::close(fd); });
            return Outcome::failed;
        case UnnamedLink::impossible: {
            // The bytes are written but cannot be named: write them once more
            // through a named temporary file rather than fail the save.
            const bool tryLink = !hardLinksUnsupported(errno);
            ::close(fd);
            return writeThroughNamedTemporary(target, bytes, tryLink);
        }
    }
    if (::close(fd) != 0) {
        // Only network file systems report write errors this late; the file
        // under the name is then not the one we meant to write.
        keepingErrno([&] { ::unlink(target.constData()); });
        return Outcome::failed;
    }
    return Outcome::done;
}

LocalFileManager::UnnamedLink LocalFileManager::linkUnnamed(int fd,
                                                            const QByteArray& target) const {
    // Both links fail with EEXIST instead of replacing what is there.
    if (links_.fromDescriptor) {
        if (::linkat(fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0) {
            return UnnamedLink::done;
        }
        if (errno == EEXIST) {
            return UnnamedLink::nameTaken;
        }
        // Without the privilege to link from a descriptor the kernel answers
        // ENOENT (older kernels) or EPERM; the descriptor folder may still do.
        if (errno != ENOENT && errno != EPERM && errno != EINVAL && errno != EOPNOTSUPP) {
            return UnnamedLink::failed;
        }
    }
    const QByteArray viaFolder = links_.descriptorFolder + '/' + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, viaFolder.constData(), AT_FDCWD, target.constData(),
                 AT_SYMLINK_FOLLOW) == 0) {
        return UnnamedLink::done;
    }
    const int error = errno;
    if (error == EEXIST) {
        return UnnamedLink::nameTaken;
    }
    // No hard links on this file system, or no /proc mounted (a chroot, a
    // minimal container): the file cannot get a name this way at all.
    const bool noDescriptorFolder =
        error == ENOENT && ::access(links_.descriptorFolder.constData(), F_OK) != 0;
    errno = error;
    return hardLinksUnsupported(error) || noDescriptorFolder ? UnnamedLink::impossible
                                                             : UnnamedLink::failed;
}

bool LocalFileManager::writeUnnamedUnderTemporaryName(const QByteArray& folder,
                                                      const QByteArray& bytes, QByteArray& path,
                                                      bool& unsupported) {
    unsupported = false;
    const int fd = openUnnamedTemporary(folder);
    if (fd < 0) {
        unsupported = unnamedTemporariesUnsupported(errno);
        return false;
    }
    if (!writeAll(fd, bytes)) {
        keepingErrno([fd] { ::close(fd); });
        return false;
    }
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        path = temporaryNameIn(folder);
        switch (linkUnnamed(fd, path)) {
            case UnnamedLink::done:
                if (::close(fd) != 0) {
                    keepingErrno([&] { ::unlink(path.constData()); });
                    return false;
                }
                return true;
            case UnnamedLink::nameTaken:
                continue;
            case UnnamedLink::impossible:
                unsupported = true;
                [[fallthrough]];
            case UnnamedLink::failed:
                keepingErrno([fd] { ::close(fd); });
                return false;
        }
    }
    ::close(fd);
    errno = EEXIST;
    return false;
}

bool LocalFileManager::writeReplacing(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = folderOf(target);
    sweepStaleTemporaries(folder);
    // Replacing needs a name to rename from. The file is written without one
    // and named only once it is complete, so the hidden name exists for an
    // instant rather than for the whole write.
    QByteArray temporary;
    bool unsupported = commit_ != NewFileCommit::automatic;
    bool written =
        !unsupported && writeUnnamedUnderTemporaryName(folder, bytes, temporary, unsupported);
    if (!written && unsupported) {
        written = writeNamedTemporary(folder, bytes, temporary);
    }
    if (!written) {
        noteFailure(errno);
        return false;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        noteFailure(error);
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
        noteFailure(errno);
        return Outcome::failed;
    }
    // The file system cannot rename without replacing: a hard link claims the
    // new name just as safely, then the old name goes.
    if (::link(source.constData(), target.constData()) != 0) {
        if (errno == EEXIST) {
            return Outcome::nameTaken;
        }
        noteFailure(errno);
        return Outcome::failed;
    }
    if (::unlink(source.constData()) != 0) {
        noteFailure(errno);
        ::unlink(target.constData());
        return Outcome::failed;
    }
    return Outcome::done;
}

bool LocalFileManager::remove(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        noteFailure(errno);
        return false;
    }
    return true;
}

bool LocalFileManager::moveToTrash(const QString& path) {
    // Qt follows the freedesktop trash rules: the trash folder on the file's
    // own mount where there is one, else the home trash. When it cannot make
    // the home trash it goes on with an empty folder name, moves the file into
    // "files" under the working directory and reports success. So the home
    // trash must be a folder before Qt is asked, or nothing is moved.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString homeTrash = dataHome + QStringLiteral("/Trash");
    if (!dataHome.isEmpty() && QDir().mkpath(dataHome)) {
        // Private, as the trash rules ask; an existing one is left as it is.
        ::mkdir(QFile::encodeName(homeTrash).constData(), 0700);
    }
    if (!QFileInfo(homeTrash).isDir()) {
        const std::lock_guard lock(mutex_);
        errorString_ = QStringLiteral("there is no trash folder at %1").arg(homeTrash);
        return false;
    }
    QFile file(path);
    if (!file.moveToTrash()) {
        const std::lock_guard lock(mutex_);
        errorString_ = file.errorString();
        return false;
    }
    return true;
}

int LocalFileManager::maximumFileNameLength(const QString& folder) const {
    const long length = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return length > 0 ? static_cast<int>(length) : fallbackNameLength;
}

QString LocalFileManager::errorString() const {
    const std::lock_guard lock(mutex_);
    return errorString_;
}

void LocalFileManager::noteFailure(int error) {
    const QString text = systemErrorText(error);
    const std::lock_guard lock(mutex_);
    errorString_ = text;
}

void LocalFileManager::sweepStaleTemporaries(const QByteArray& folder) {
    {
        const std::lock_guard lock(mutex_);
        if (sweptFolders_.contains(folder)) {
            return;
        }
    }
    // Only a run that ended half-way leaves such a file, so one look per
    // folder and run is enough, unless a young one must be looked at again.
    DIR* directory = ::opendir(folder.constData());
    if (!directory) {
        return;  // the write itself will say what is wrong with the folder
    }
    const int directoryFd = ::dirfd(directory);
    const time_t now = ::time(nullptr);
    bool youngOnesLeft = false;
    while (const dirent* entry = ::readdir(directory)) {
        if (!isTemporaryName(entry->d_name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(directoryFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            continue;
        }
        if (now - info.st_mtime < staleTemporarySeconds) {
            youngOnesLeft = true;
            continue;
        }
        if (::unlinkat(directoryFd, entry->d_name, 0) != 0) {
            qWarning("Clipwren: could not remove the left-over temporary file %s/%s: %s",
                     folder.constData(), entry->d_name, qPrintable(systemErrorText(errno)));
        }
    }
    ::closedir(directory);
    if (!youngOnesLeft) {
        const std::lock_guard lock(mutex_);
        sweptFolders_.insert(folder);
    }
}

std::optional<FileManager::FileStamp> LocalFileManager::stamp(const QString& path) const {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    // The change time moves with every write, even one that restores the
    // modification time.
    const qint64 modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    const qint64 changed = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return FileStamp{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino),
                     static_cast<qint64>(status.st_size), qMax(modified, changed)};
}

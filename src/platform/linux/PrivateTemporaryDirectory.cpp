#include "platform/linux/PrivateTemporaryDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr mode_t privateMode = 0700;

// Makes the directory if needed and checks it without following symlinks; a
// directory of ours with a looser mode is tightened.
bool preparePrivateDirectory(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), privateMode) != 0 && errno != EEXIST) {
        return false;
    }
    // Check and fix through one descriptor, so the directory cannot be swapped
    // for something else between the check and the chmod.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;  // a symlink, or not a directory
    }
    struct stat info {};
    bool usable = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (usable && (info.st_mode & 07777) != privateMode) {
        usable = ::fchmod(fd, privateMode) == 0;
    }
    ::close(fd);
    return usable;
}

// XDG_RUNTIME_DIR is only worth using when it is an absolute path to a directory we can write.
std::optional<QString> runtimeCandidate() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        return std::nullopt;
    }
    const QByteArray native = QFile::encodeName(runtime);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ::access(native.constData(), W_OK | X_OK) != 0) {
        return std::nullopt;
    }
    return QDir::cleanPath(runtime) + QStringLiteral("/clipwren");
}

QString sharedTemporaryCandidate() {
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QStringLiteral("/tmp");
    }
    return QDir::cleanPath(base) + QStringLiteral("/clipwren-") + QString::number(::geteuid());
}

}  // namespace

std::optional<QString> PrivateTemporaryDirectory::path() {
    // Checked on every use: a cleaner may have removed the directory meanwhile.
    if (const auto runtime = runtimeCandidate(); runtime && preparePrivateDirectory(*runtime)) {
        return *runtime;
    }
    const QString shared = sharedTemporaryCandidate();
    if (preparePrivateDirectory(shared)) {
        return shared;
    }
    return std::nullopt;
}

void PrivateTemporaryDirectory::removeLeftoverCaptures() {
    const auto directory = path();
    if (!directory) {
        return;
    }
    QDir dir(*directory);
    const QStringList leftovers =
        dir.entryList({QStringLiteral("Clipwren-*.png")},
                      QDir::Files | QDir::System | QDir::Hidden | QDir::CaseSensitive);
    for (const QString& name : leftovers) {
        dir.remove(name);
    }
    // Files handed to an image viewer by the previous run.
    QDir(dir.filePath(previewFolderName)).removeRecursively();
}

#include "platform/linux/CacheCaptureBytesStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "platform/linux/FileDescriptor.h"
#include "platform/linux/PrivateCaptureFile.h"

namespace {

constexpr mode_t privateMode = 0700;

const QString filePrefix = QStringLiteral("capture-");

QString cacheHome() {
    const QString configured = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.cache");
}

// The folder is ours when it is a real directory we own; a looser mode is tightened.
bool isOurPrivateFolder(const QString& path) {
    const FileDescriptor folder(::open(QFile::encodeName(path).constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return false;
    }
    return (info.st_mode & 07777) == privateMode || ::fchmod(folder.get(), privateMode) == 0;
}

}  // namespace

std::optional<QString> CacheCaptureBytesStore::folder() {
    const std::lock_guard lock(mutex_);
    const QString app = cacheHome() + QStringLiteral("/clipwren");
    const QString recent = app + QStringLiteral("/recent");
    for (const QString& path : {app, recent}) {
        // Parents the user may not have yet (a fresh home has no ~/.cache).
        QDir().mkpath(QFileInfo(path).path());
        ::mkdir(QFile::encodeName(path).constData(), privateMode);
        if (!isOurPrivateFolder(path)) {
            return std::nullopt;
        }
    }
    return recent;
}

std::shared_ptr<const EncodedBytesOnDisk> CacheCaptureBytesStore::keep(const QByteArray& bytes) {
    const std::optional<QString> directory = folder();
    if (!directory || bytes.isEmpty()) {
        return nullptr;
    }
    const QString name = filePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return PrivateCaptureFile::write(QFile::encodeName(*directory + QLatin1Char('/') + name),
                                     bytes);
}

void CacheCaptureBytesStore::removeLeftovers() {
    const std::optional<QString> directory = folder();
    if (!directory) {
        return;
    }
    QDir dir(*directory);
    const QStringList leftovers =
        dir.entryList({filePrefix + QLatin1Char('*')},
                      QDir::Files | QDir::System | QDir::Hidden | QDir::CaseSensitive);
    for (const QString& name : leftovers) {
        dir.remove(name);
    }
}

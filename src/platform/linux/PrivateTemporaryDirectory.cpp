#include "platform/linux/PrivateTemporaryDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/linux/FileDescriptor.h"

namespace {

constexpr mode_t privateMode = 0700;

// What mkdtemp puts in place of its XXXXXX.
constexpr qsizetype randomSuffixLength = 6;

// Anyone may hold a lock on a shared temporary folder; past this we decide without it.
constexpr std::chrono::milliseconds creationLockWait{2000};

// Checks and fixes through one descriptor, so the directory cannot be swapped for
// something else between the check and the chmod; a directory of ours with a looser
// mode is tightened.
bool isPrivateDirectory(const FileDescriptor& directory) {
    if (!directory.valid()) {
        return false;  // a symlink, or not a directory
    }
    struct stat info {};
    bool usable =
        ::fstat(directory.get(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (usable && (info.st_mode & 07777) != privateMode) {
        usable = ::fchmod(directory.get(), privateMode) == 0;
    }
    return usable;
}

constexpr int noFollowDirectory = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Makes the directory if needed and checks it without following symlinks.
bool preparePrivateDirectory(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), privateMode) != 0 && errno != EEXIST) {
        return false;
    }
    return isPrivateDirectory(FileDescriptor(::open(native.constData(), noFollowDirectory)));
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

QString sharedTemporaryBase() {
    const QString base = qEnvironmentVariable("TMPDIR");
    return QDir::cleanPath(base.isEmpty() || !QDir::isAbsolutePath(base) ? QStringLiteral("/tmp")
                                                                         : base);
}

QByteArray sharedNamePrefix() {
    return QByteArrayLiteral("clipwren-") + QByteArray::number(::geteuid()) + '-';
}

bool isSharedName(const QByteArray& name, const QByteArray& prefix) {
    if (!name.startsWith(prefix) || name.size() != prefix.size() + randomSuffixLength) {
        return false;
    }
    return std::all_of(name.cbegin() + prefix.size(), name.cend(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

bool isPrivateEntry(const FileDescriptor& base, const QByteArray& name) {
    return isPrivateDirectory(
        FileDescriptor(::openat(base.get(), name.constData(), noFollowDirectory)));
}

// The first of our directories by name, so that every instance picks the same one
// even when a race left several.
std::optional<QByteArray> firstPrivateEntry(const FileDescriptor& base, const QByteArray& prefix) {
    // A descriptor of its own: reading the entries moves its offset.
    const int listingFd = ::openat(base.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing) {
        if (listingFd >= 0) {
            ::close(listingFd);
        }
        return std::nullopt;
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (isSharedName(name, prefix)) {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        if (isPrivateEntry(base, name)) {
            return name;
        }
    }
    return std::nullopt;
}

// Launches that start together take turns at looking and creating, so that the
// second one finds the first one's directory instead of making its own.
void lockForCreation(const FileDescriptor& base) {
    const auto deadline = std::chrono::steady_clock::now() + creationLockWait;
    while (::flock(base.get(), LOCK_EX | LOCK_NB) != 0 &&
           (errno == EWOULDBLOCK || errno == EINTR) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

std::optional<QString> PrivateTemporaryDirectory::path() {
    // Checked on every use: a cleaner may have removed the directory meanwhile.
    if (const auto runtime = runtimeCandidate(); runtime && preparePrivateDirectory(*runtime)) {
        return *runtime;
    }
    return sharedTemporaryDirectory();
}

std::optional<QString> PrivateTemporaryDirectory::sharedTemporaryDirectory() {
    const QString basePath = sharedTemporaryBase();
    const FileDescriptor base(
        ::open(QFile::encodeName(basePath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base.valid()) {
        return std::nullopt;
    }
    const QByteArray prefix = sharedNamePrefix();
    const std::lock_guard guard(sharedChoiceMutex_);
    const auto found = [&](const QByteArray& name) {
        sharedBase_ = basePath;
        sharedName_ = name;
        return basePath + u'/' + QFile::decodeName(name);
    };

    // Keep to the one we used while it lasts, so our files stay where we put them.
    if (sharedBase_ == basePath && isSharedName(sharedName_, prefix) &&
        isPrivateEntry(base, sharedName_)) {
        return found(sharedName_);
    }
    if (const auto existing = firstPrivateEntry(base, prefix)) {
        return found(*existing);
    }

    // Released when the descriptor closes.
    lockForCreation(base);
    if (const auto existing = firstPrivateEntry(base, prefix)) {
        return found(*existing);
    }
    QByteArray pattern = QFile::encodeName(basePath) + '/' + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        return std::nullopt;
    }
    const QByteArray created = pattern.mid(pattern.lastIndexOf('/') + 1);
    // Without the lock another launch may have made one too: both keep the first.
    const auto chosen = firstPrivateEntry(base, prefix);
    if (chosen != created) {
        ::unlinkat(base.get(), created.constData(), AT_REMOVEDIR);
    }
    if (!chosen) {
        return std::nullopt;
    }
    return found(*chosen);
}

void PrivateTemporaryDirectory::removeLeftoverCaptures() {
    const auto directory = path();
    if (!directory) {
        return;
    }
    QDir dir(*directory);
    const QStringList leftovers =
        dir.entryList({QStringLiteral("Clipwren-*.png"), QStringLiteral("Clipwren-*.ppm")},
                      QDir::Files | QDir::System | QDir::Hidden | QDir::CaseSensitive);
    for (const QString& name : leftovers) {
        dir.remove(name);
    }
    // Files handed to an image viewer by the previous run.
    QDir(dir.filePath(previewFolderName)).removeRecursively();
}

/*
 * Builds a directory tree under one temporary root and points a process's environment into it. The
 * paths all derive from root_, so the constructor can use the accessors as soon as that member
 * exists. The object has to outlive the processes using the tree, because QTemporaryDir deletes it
 * on destruction.
 */
#include "TestHome.h"

#include <unistd.h>

#include <QDir>
#include <QFile>

namespace {

bool makePrivateDirectory(const QString& path) {
    return QDir().mkpath(path) &&
           QFile::setPermissions(
               path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

// Short names keep socket paths below the 108-byte limit of Unix sockets.
TestHome::TestHome() : root_(QDir::tempPath() + QStringLiteral("/e2e-XXXXXX")) {
    valid_ = root_.isValid();
    for (const QString& directory : {home(), configDirectory(), runtimeDirectory(), tempDirectory(),
                                     binDirectory(), logDirectory()}) {
        // After the first failure the && skips the remaining directories and valid_ stays false.
        valid_ = valid_ && makePrivateDirectory(directory);
    }
}

QString TestHome::home() const {
    return root() + QStringLiteral("/home");
}
QString TestHome::configDirectory() const {
    return home() + QStringLiteral("/.config");
}
QString TestHome::dataDirectory() const {
    return home() + QStringLiteral("/.local/share");
}
QString TestHome::runtimeDirectory() const {
    return root() + QStringLiteral("/run");
}
QString TestHome::tempDirectory() const {
    return root() + QStringLiteral("/tmp");
}
QString TestHome::binDirectory() const {
    return root() + QStringLiteral("/bin");
}
QString TestHome::logDirectory() const {
    return root() + QStringLiteral("/log");
}

QString TestHome::installedApp() const {
    return binDirectory() + QStringLiteral("/clipwren");
}

bool TestHome::installApp(const QString& builtBinary) const {
    const QString target = installedApp();
    // Neither link() nor QFile::copy replaces an existing file, so an earlier install has to go
    // first.
    QFile::remove(target);
    if (::link(QFile::encodeName(builtBinary).constData(), QFile::encodeName(target).constData()) ==
        0) {
        return true;
    }
    // A hard link cannot cross file systems, hence the copy. Permissions are set only here: a link
    // shares its inode with the built binary, whose mode would change too.
    return QFile::copy(builtBinary, target) &&
           QFile::setPermissions(
               target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString TestHome::privateCaptureDirectory() const {
    return runtimeDirectory() + QStringLiteral("/clipwren");
}

bool TestHome::markOnboardingCompleted(const QList<std::pair<QString, QString>>& settings) const {
    const QString directory = configDirectory() + QStringLiteral("/clipwren");
    QByteArray text = "[General]\nhasCompletedOnboarding=true\n";
    // Pairs are written unescaped, so values must already be in the settings file's form;
    // clipboardOnly with true becomes the line clipboardOnly=true.
    for (const auto& [key, value] : settings) {
        text += key.toUtf8() + '=' + value.toUtf8() + '\n';
    }
    QFile file(directory + QStringLiteral("/clipwren.conf"));
    // The directory comes first, since open() does not create missing parents.
    return QDir().mkpath(directory) && file.open(QIODevice::WriteOnly) &&
           file.write(text) == text.size();
}

void TestHome::applyTo(QProcessEnvironment& environment) const {
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDirectory());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataDirectory());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory());
    environment.insert(QStringLiteral("TMPDIR"), tempDirectory());
    const QString path =
        environment.value(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    // Lookup takes the first match, so programs in this home win over installed ones of the same
    // name.
    environment.insert(QStringLiteral("PATH"), binDirectory() + QLatin1Char(':') + path);
}

#include "TestHome.h"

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
        valid_ = valid_ && makePrivateDirectory(directory);
    }
}

QString TestHome::home() const {
    return root() + QStringLiteral("/home");
}
QString TestHome::configDirectory() const {
    return home() + QStringLiteral("/.config");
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

QString TestHome::privateCaptureDirectory() const {
    return runtimeDirectory() + QStringLiteral("/clipwren");
}

bool TestHome::markOnboardingCompleted() const {
    const QString directory = configDirectory() + QStringLiteral("/clipwren");
    QFile file(directory + QStringLiteral("/clipwren.conf"));
    return QDir().mkpath(directory) && file.open(QIODevice::WriteOnly) &&
           file.write("[General]\nhasCompletedOnboarding=true\n") > 0;
}

void TestHome::applyTo(QProcessEnvironment& environment) const {
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDirectory());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory());
    environment.insert(QStringLiteral("TMPDIR"), tempDirectory());
    const QString path =
        environment.value(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("PATH"), binDirectory() + QLatin1Char(':') + path);
}

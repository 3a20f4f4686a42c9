/*
 * Creates one folder for each variable below the root and exports its path, so later lookups and
 * child processes inherit it.
 */
#include "support/IsolatedHome.h"

#include <QDir>
#include <QFile>

void isolateHome(const QString& root) {
    const auto use = [&root](const char* variable, const QString& relative) {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        // The mode that mkpath leaves depends on the umask, while the XDG rules want a runtime
        // directory open to its owner only.
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, path.toUtf8());
    };
    use("HOME", QStringLiteral("home"));
    use("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    use("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    use("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    use("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
    use("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    use("TMPDIR", QStringLiteral("tmp"));
}

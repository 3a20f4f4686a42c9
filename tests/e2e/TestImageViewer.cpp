#include "TestImageViewer.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "TestHome.h"

namespace {

const QString desktopEntryName = QStringLiteral("clipwren-test-viewer.desktop");

bool writeFile(const QString& path, const QByteArray& text,
               QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                      QFileDevice::WriteOwner) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
           file.setPermissions(permissions) && file.commit();
}

// Single quotes keep the shell from reading anything in a path.
QString shellQuoted(QString text) {
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

}  // namespace

TestImageViewer::TestImageViewer(const TestHome& home)
    : logPath_(home.logDirectory() + QStringLiteral("/viewer.log")),
      copyDirectory_(home.logDirectory() + QStringLiteral("/viewed")) {
    installed_ = home.isValid() && install(home);
}

bool TestImageViewer::install(const TestHome& home) {
    const QString program = home.binDirectory() + QStringLiteral("/clipwren-test-viewer");
    // The copy is made before the path is logged, so a logged file always has one.
    const QByteArray script = QStringLiteral(R"(#!/bin/sh
log=%1
copies=%2
for file in "$@"; do
  count=$(cat "$log" 2>/dev/null | wc -l)
  cp -- "$file" "$copies/$count" 2>/dev/null
  printf '%s\n' "$file" >>"$log"
done
)")
                                  .arg(shellQuoted(logPath_), shellQuoted(copyDirectory_))
                                  .toUtf8();
    // xdg-open splits Exec at spaces and replaces %f with the file as one argument.
    const QByteArray entry = QStringLiteral(R"([Desktop Entry]
Type=Application
Name=Clipwren Test Viewer
Exec=%1 %f
MimeType=image/png;
NoDisplay=true
)")
                                 .arg(program)
                                 .toUtf8();
    const QByteArray defaults =
        QStringLiteral("[Default Applications]\nimage/png=%1\n").arg(desktopEntryName).toUtf8();
    const QString applications = home.dataDirectory() + QStringLiteral("/applications");
    // xdg-mime reads the user's defaults from the configuration directory; older
    // tools look beside the desktop entries.
    return !program.contains(QLatin1Char(' ')) && QDir().mkpath(applications) &&
           QDir().mkpath(copyDirectory_) &&
           writeFile(program, script,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
           writeFile(applications + QLatin1Char('/') + desktopEntryName, entry) &&
           writeFile(home.configDirectory() + QStringLiteral("/mimeapps.list"), defaults) &&
           writeFile(applications + QStringLiteral("/mimeapps.list"), defaults);
}

QStringList TestImageViewer::openedFiles() const {
    QFile log(logPath_);
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString TestImageViewer::copyOf(int index) const {
    return copyDirectory_ + QLatin1Char('/') + QString::number(index);
}

#include "platform/linux/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace {

const QByteArray ownerKey = QByteArrayLiteral("X-Clipwren-Autostart");
// What the kernel appends to a process's executable link once the file is gone.
const QString deletedSuffix = QStringLiteral(" (deleted)");

// The keys of the [Desktop Entry] group; later duplicates win, other groups are ignored.
QHash<QByteArray, QByteArray> desktopEntryKeys(const QByteArray& contents) {
    QHash<QByteArray, QByteArray> keys;
    bool inDesktopEntry = false;
    const auto lines = contents.split('\n');
    for (const QByteArray& rawLine : lines) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        if (line.startsWith('[')) {
            inDesktopEntry = line == "[Desktop Entry]";
            continue;
        }
        const int equals = line.indexOf('=');
        if (inDesktopEntry && equals > 0) {
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

// Escapes for a desktop entry string value: backslash and control characters.
QString escapeStringValue(const QString& value) {
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                escaped += QStringLiteral("\\\\");
                break;
            case '\n':
                escaped += QStringLiteral("\\n");
                break;
            case '\t':
                escaped += QStringLiteral("\\t");
                break;
            case '\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem()
    : XdgAutostartLoginItem(runningExecutablePath(), defaultAutostartFolder()) {}

XdgAutostartLoginItem::XdgAutostartLoginItem(QString executablePath, QString autostartFolder)
    : executablePath_(std::move(executablePath)), autostartFolder_(std::move(autostartFolder)) {}

QString XdgAutostartLoginItem::defaultAutostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString XdgAutostartLoginItem::entryFileName() {
    // The same name as the installed desktop file: a session that lists
    // autostart entries shows ours with the application's own name and icon.
    return QStringLiteral(CLIPWREN_APP_ID ".desktop");
}

QString XdgAutostartLoginItem::legacyEntryFileName() {
    return QStringLiteral("clipwren.desktop");
}

QString XdgAutostartLoginItem::entryPath() const {
    return autostartFolder_ + u'/' + entryFileName();
}

QString XdgAutostartLoginItem::legacyEntryPath() const {
    return autostartFolder_ + u'/' + legacyEntryFileName();
}

QString XdgAutostartLoginItem::executableBehindLink(const QString& procExeLink) {
    const QString target = QFile::symLinkTarget(procExeLink);
    // A package upgrade replaces the binary while we run: the link then names
    // the old, unlinked file with a suffix, and the new binary sits at the
    // path without it. A file whose name really ends so still exists.
    if (target.endsWith(deletedSuffix) && !QFileInfo::exists(target)) {
        return target.chopped(deletedSuffix.size());
    }
    return target;
}

QString XdgAutostartLoginItem::runningExecutablePath() {
    // Qt reads /proc/self/exe once and keeps the answer, so after an upgrade
    // it still names the installed path; asked for the first time after one,
    // it has no answer at all, and the link itself must be read.
    const QString path = QCoreApplication::applicationFilePath();
    if (!path.isEmpty()) {
        return path;
    }
    return executableBehindLink(QStringLiteral("/proc/self/exe"));
}

QString XdgAutostartLoginItem::execArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes =
        argument.isEmpty() || std::any_of(argument.begin(), argument.end(), [](QChar c) {
            return reserved.contains(c) || c.unicode() < 0x20;
        });
    QString quoted;
    if (!needsQuotes) {
        quoted = argument;
    } else {
        // Inside double quotes, ", `, $ and \ must be escaped with a backslash.
        quoted = QStringLiteral("\"");
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
                quoted += u'\\';
            }
            quoted += c;
        }
        quoted += u'"';
    }
    // A literal % would start a field code; the value as a whole is then a
    // string value with its own escaping of backslashes.
    quoted.replace(u'%', QStringLiteral("%%"));
    return escapeStringValue(quoted);
}

XdgAutostartLoginItem::EntryState XdgAutostartLoginItem::entryState(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return EntryState::absent;
    }
    QFile file(path);
    const QByteArray contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const auto keys = desktopEntryKeys(contents);
    if (keys.value(ownerKey) != "true") {
        return EntryState::foreign;
    }
    // Session managers switch an entry off with Hidden=true (the standard) or,
    // in GNOME's settings, X-GNOME-Autostart-enabled=false.
    if (keys.value("Hidden") == "true" || keys.value("X-GNOME-Autostart-enabled") == "false") {
        return EntryState::oursDisabled;
    }
    return EntryState::ours;
}

LoginItemService::Status XdgAutostartLoginItem::status() const {
    // An entry under the current name decides alone; our entry under the old
    // name still counts until the setting is next written and renames it.
    EntryState state = entryState(entryPath());
    if (state == EntryState::absent) {
        state = entryState(legacyEntryPath());
    }
    return state == EntryState::ours ? Status::enabled : Status::notRegistered;
}

bool XdgAutostartLoginItem::registerItem() {
    if (entryState(entryPath()) == EntryState::foreign) {
        return false;
    }
    // The old entry goes only once the new one is in place: a failed write
    // must not end a launch at login that worked before.
    if (!writeEntry()) {
        return false;
    }
    const EntryState legacy = entryState(legacyEntryPath());
    if ((legacy == EntryState::ours || legacy == EntryState::oursDisabled) &&
        !removeEntry(legacyEntryPath())) {
        // The setting is on either way; the session may start us twice.
        qWarning("Clipwren: could not remove the old autostart entry %s",
                 qPrintable(legacyEntryPath()));
    }
    return true;
}

bool XdgAutostartLoginItem::writeEntry() const {
    if (!QDir().mkpath(autostartFolder_)) {
        return false;
    }
    const QString contents = QStringLiteral(
                                 "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Clipwren\n"
                                 "Comment=Screenshot utility in the system tray\n"
                                 "Exec=%1\n"
                                 "Icon=%2\n"
                                 "Terminal=false\n"
                                 "NoDisplay=true\n"
                                 "X-GNOME-Autostart-enabled=true\n"
                                 "%3=true\n")
                                 .arg(execArgument(executablePath_),
                                      QStringLiteral(CLIPWREN_APP_ID), QString::fromUtf8(ownerKey));
    // Written beside the entry and renamed over it: a session never sees half a file.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = contents.toUtf8();
    // commit() takes a short write (a full disk) for success and would put
    // half an entry in place of a working one: the flush tells.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool XdgAutostartLoginItem::removeEntry(const QString& path) {
    QFile::remove(path);
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
}

bool XdgAutostartLoginItem::unregisterItem() {
    // Ours goes under both names; someone else's entry is never deleted.
    bool removed = true;
    const EntryState legacy = entryState(legacyEntryPath());
    if (legacy == EntryState::ours || legacy == EntryState::oursDisabled) {
        removed = removeEntry(legacyEntryPath());
    }
    switch (entryState(entryPath())) {
        case EntryState::absent:
            return removed;
        case EntryState::foreign:
            // Not ours to delete, and it may well start Clipwren: the change was not made.
            return false;
        case EntryState::ours:
        case EntryState::oursDisabled:
            break;
    }
    return removeEntry(entryPath()) && removed;
}

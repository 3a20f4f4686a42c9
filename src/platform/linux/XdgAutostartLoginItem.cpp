#include "platform/linux/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QByteArray ownerKey = QByteArrayLiteral("X-Clipwren-Autostart");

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
    : XdgAutostartLoginItem(QCoreApplication::applicationFilePath(), defaultEntryPath()) {}

XdgAutostartLoginItem::XdgAutostartLoginItem(QString executablePath, QString entryPath)
    : executablePath_(std::move(executablePath)), entryPath_(std::move(entryPath)) {}

QString XdgAutostartLoginItem::defaultEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/clipwren.desktop");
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

QByteArray XdgAutostartLoginItem::entryContents() const {
    QFile file(entryPath_);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

XdgAutostartLoginItem::EntryState XdgAutostartLoginItem::entryState() const {
    const QFileInfo info(entryPath_);
    if (!info.exists() && !info.isSymLink()) {
        return EntryState::absent;
    }
    const auto keys = desktopEntryKeys(entryContents());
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
    return entryState() == EntryState::ours ? Status::enabled : Status::notRegistered;
}

bool XdgAutostartLoginItem::registerItem() {
    if (entryState() == EntryState::foreign) {
        return false;
    }
    if (!QDir().mkpath(QFileInfo(entryPath_).absolutePath())) {
        return false;
    }
    const QString contents = QStringLiteral(
                                 "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Clipwren\n"
                                 "Comment=Screenshot utility in the system tray\n"
                                 "Exec=%1\n"
                                 "Icon=clipwren\n"
                                 "Terminal=false\n"
                                 "NoDisplay=true\n"
                                 "X-GNOME-Autostart-enabled=true\n"
                                 "%2=true\n")
                                 .arg(execArgument(executablePath_), QString::fromUtf8(ownerKey));
    // Written beside the entry and renamed over it: a session never sees half a file.
    QSaveFile file(entryPath_);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = contents.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool XdgAutostartLoginItem::unregisterItem() {
    switch (entryState()) {
        case EntryState::absent:
            return true;
        case EntryState::foreign:
            // Not ours to delete, and it may well start Clipwren: the change was not made.
            return false;
        case EntryState::ours:
        case EntryState::oursDisabled:
            break;
    }
    QFile::remove(entryPath_);
    return !QFileInfo::exists(entryPath_) && !QFileInfo(entryPath_).isSymLink();
}

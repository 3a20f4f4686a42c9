#include "platform/linux/FreedesktopWorkspace.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

QDBusMessage busCall(const QString& method) {
    return QDBusMessage::createMethodCall(busService, busPath, busService, method);
}

}  // namespace

FreedesktopWorkspace::FreedesktopWorkspace(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

// Every step is an asynchronous call: a file manager that is slow to start, or
// a bus that hangs, must not freeze the tray menu that asked for the reveal.
void FreedesktopWorkspace::activateFileViewerSelecting(const QString& filePath) {
    const QString absolutePath = QFileInfo(filePath).absoluteFilePath();
    if (!bus_.isConnected()) {
        openContainingFolder(absolutePath);
        return;
    }
    QDBusMessage hasOwner = busCall(QStringLiteral("NameHasOwner"));
    hasOwner << fileManagerService;
    whenFinished(bus_.asyncCall(hasOwner), [this, absolutePath](const QDBusPendingCall& call) {
        const QDBusPendingReply<bool> reply(call);
        if (reply.isError()) {
            openContainingFolder(absolutePath);
        } else if (reply.value()) {
            showItems(absolutePath);
        } else {
            askWhetherActivatable(absolutePath);
        }
    });
}

// The desktop's launcher (xdg-open) picks the viewer the user made the default
// for the file's type; it runs detached, so a slow viewer never blocks us.
void FreedesktopWorkspace::openInImageViewer(const QString& filePath) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()))) {
        qWarning("Could not hand %s to the image viewer", qUtf8Printable(filePath));
    }
}

void FreedesktopWorkspace::askWhetherActivatable(const QString& filePath) {
    whenFinished(bus_.asyncCall(busCall(QStringLiteral("ListActivatableNames"))),
                 [this, filePath](const QDBusPendingCall& call) {
                     const QDBusPendingReply<QStringList> reply(call);
                     if (!reply.isError() && reply.value().contains(fileManagerService)) {
                         showItems(filePath);
                     } else {
                         openContainingFolder(filePath);
                     }
                 });
}

void FreedesktopWorkspace::showItems(const QString& filePath) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        fileManagerService, fileManagerPath, fileManagerService, QStringLiteral("ShowItems"));
    // A URI, percent-encoded, so spaces and non-ASCII names arrive intact.
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(filePath).toEncoded());
    message << QStringList{uri} << QString();
    whenFinished(bus_.asyncCall(message), [this, filePath](const QDBusPendingCall& call) {
        if (call.isError()) {
            openContainingFolder(filePath);
        }
    });
}

// Second best: the folder opens in whatever the desktop uses for folders,
// without the file selected.
void FreedesktopWorkspace::openContainingFolder(const QString& filePath) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

void FreedesktopWorkspace::whenFinished(const QDBusPendingCall& call,
                                        std::function<void(const QDBusPendingCall&)> then) {
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [then = std::move(then)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                then(*finished);
            });
}

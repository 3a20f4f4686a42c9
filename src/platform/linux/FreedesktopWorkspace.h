#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

#include "platform/Workspace.h"

class QDBusPendingCall;

// Reveals files through the desktop's file manager (org.freedesktop.FileManager1
// on the session bus), and opens the containing folder when no file manager
// answers there; opens images with the desktop's default viewer. Owns only
// its bus connection handle; never waits on the bus.
class FreedesktopWorkspace final : public QObject, public Workspace {
    Q_OBJECT

public:
    // Tests pass a private bus; the program uses the session bus.
    explicit FreedesktopWorkspace(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);

    void activateFileViewerSelecting(const QString& filePath) override;
    void openInImageViewer(const QString& filePath) override;

private:
    void askWhetherActivatable(const QString& filePath);
    void showItems(const QString& filePath);
    void openContainingFolder(const QString& filePath);
    // Runs `then` with the finished call once the reply (or an error) arrives.
    void whenFinished(const QDBusPendingCall& call,
                      std::function<void(const QDBusPendingCall&)> then);

    QDBusConnection bus_;
};

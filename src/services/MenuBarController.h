#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

#include "models/CaptureMode.h"
#include "models/CaptureResult.h"

class CaptureService;
class ClipboardService;
class Dialogs;
class FileManager;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class RecentCapturesManager;
class SettingsStore;

// The program's one permanent presence: the tray icon and its menu. From it the
// user starts captures, reaches the last few captures, opens the settings
// window and quits. It owns the icon, the menu and the settings window it made.
class MenuBarController : public QObject {
    Q_OBJECT

public:
    // The services the menu's actions reach.
    struct Services {
        CaptureService& captureService;
        SettingsStore& settingsStore;
        RecentCapturesManager& recentCapturesManager;
        ClipboardService& clipboardService;
        FileManager& fileManager;
        Dialogs& dialogs;
    };

    // The settings window's size and title.
    static constexpr int settingsWindowWidth = 480;
    static constexpr int settingsWindowHeight = 440;
    static inline const QString settingsWindowTitle = QStringLiteral("Clipwren Settings");
    static inline const QString recentCapturesTitle = QStringLiteral("Recent Captures");
    static inline const QString timedCaptureTitle = QStringLiteral("Timed Capture");
    static inline const QString lastAreaTitle = QStringLiteral("Capture Last Area");
    // The delays the Timed Capture submenu offers, in seconds.
    static constexpr std::array<int, 3> timedCaptureDelays{3, 5, 10};
    // Width of a capture's picture in the recent list; its height follows the picture.
    static constexpr int recentIconWidth = 32;

    explicit MenuBarController(Services services, QObject* parent = nullptr);
    ~MenuBarController() override;

    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    QMenu* menu() const { return menu_.get(); }
    QWidget* settingsWindow() const { return settingsWindow_; }

    // Refills the recent captures' submenu; runs every time the menu opens.
    void menuNeedsUpdate();

    // The menu's actions. Those given an item read the value it represents and
    // do nothing when it holds something else.
    void handleCapture();
    void handleModeCapture(const QAction* item);
    // Takes the last Area capture's area again; disabled until there is one.
    void handleLastAreaCapture();
    // Shows the toolbar; the mode picked there is captured after the item's delay.
    void handleTimedCapture(const QAction* item);
    void openSettings();
    void quitApp();
    void copyRecent(const QAction* item);
    void markupRecent(const QAction* item);
    void pinRecent(const QAction* item);
    void copyTextOfRecent(const QAction* item);
    void revealRecent(const QAction* item);
    void deleteRecent(const QAction* item);

    // The text a menu shows for a key combination: this desktop's names of the
    // keys, with the logo key called Super.
    static QString shownShortcut(const QKeySequence& sequence);

private:
    void setupMenuBarIcon();
    void buildMenu();
    QAction* addModeItem(CaptureMode mode);
    void addRecentCaptureItem(QMenu& recentMenu, const CaptureResult& capture);
    QIcon symbolIcon(const QString& symbol) const;
    // The picture shown beside a capture in the recent list, 32 wide.
    static QIcon recentCaptureIcon(const CaptureResult& capture);
    // The icon's tooltip says when a capture's text is being read.
    void showReadingText();

    Services services_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    QMenu* recentCapturesMenu_ = nullptr;
    QAction* lastAreaItem_ = nullptr;
    QPointer<QWidget> settingsWindow_;
};

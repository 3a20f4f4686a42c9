#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class VirtualDesktop;

// Looks at and drives a virtual desktop the way a user and the window manager
// see it: window lists, geometry and properties through xprop, xwininfo and
// xdotool, and pointer and keyboard input through xdotool (XTEST).
class DesktopDriver {
public:
    using WindowId = unsigned long;

    explicit DesktopDriver(const VirtualDesktop& desktop) : desktop_(desktop) {}

    // The visible windows whose title matches the regular expression.
    QList<WindowId> visibleWindows(const QString& titlePattern) const;
    std::optional<WindowId> visibleWindow(const QString& titlePattern) const;
    // The window's position and size on the root window.
    std::optional<QRect> geometry(WindowId window) const;
    // xprop's text for the properties of a window.
    QString properties(WindowId window, const QStringList& names) const;

    QRect workArea() const;
    // The RandR monitors, in the server's order.
    QList<QRect> monitors() const;
    // The size of the whole X screen, which spans every monitor.
    QSize rootSize() const;
    std::optional<WindowId> activeWindow() const;
    // The visible windows of a program, by the class part of WM_CLASS.
    QList<WindowId> visibleWindowsOfClass(const QString& windowClass) const;
    // The icon a program put into the tray: its window inside the tray host's.
    std::optional<WindowId> trayIcon(const QString& windowClass) const;
    // The process of the tray host (trayer) that owns the tray now.
    std::optional<qint64> trayHostProcess() const;
    // Managed windows from bottom to top.
    QList<WindowId> stackingOrder() const;

    // Whether some client holds the pointer grab (a selection waiting for the user).
    bool pointerGrabbed() const;

    void activate(WindowId window) const;
    void movePointer(QPoint position) const;
    void pressButton() const;
    void releaseButton() const;
    // A press and a release as separate events, which polling readers of the pointer also see.
    void click(QPoint position) const;
    void pressKey(const QString& key) const;

private:
    // The ids of an xdotool search, one a line.
    static QList<WindowId> searchResults(const QString& xdotoolOutput);
    // The ids in xprop's "window id # 0x..., 0x..." answer.
    static QList<WindowId> windowIds(const QString& xpropOutput);

    const VirtualDesktop& desktop_;
};

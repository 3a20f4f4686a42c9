#pragma once

#include <QJsonDocument>
#include <QList>
#include <QRect>

// What Hyprland's client list (j/clients) and monitor list (j/monitors) say
// about the windows on screen, in Hyprland's layout coordinates: logical
// pixels, the same space as the monitors' x and y, where grim and slurp work.
class HyprlandClients {
public:
    // The windows the user can see now, front to back: clients that are
    // mapped and not hidden (a group shows one of its windows, the others
    // are hidden), on a workspace a monitor shows (its active workspace, and
    // the special workspace it shows above that), or pinned. Each is the
    // client's "at" and "size".
    //
    // Hyprland reports no stacking order; ours is the one it draws: a shown
    // special workspace above the normal one, then fullscreen windows, then
    // floating windows, then tiled ones, and among those the most recently
    // focused first (focusHistoryID 0 is the focused window, and Hyprland
    // raises a floating window when it gets the focus).
    static QList<QRect> visibleWindows(const QJsonDocument& clients, const QJsonDocument& monitors);
};

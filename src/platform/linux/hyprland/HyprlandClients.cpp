#include "platform/linux/hyprland/HyprlandClients.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <algorithm>
#include <climits>

namespace {

// A workspace id that no workspace has: Hyprland reports a monitor without a
// shown special workspace with id 0, and removed ones with -1.
bool isWorkspace(int id) {
    return id != 0 && id != -1;
}

int workspaceIdOf(const QJsonValue& value) {
    return value.toObject().value(QLatin1String("id")).toInt(0);
}

QRect rectOf(const QJsonObject& client) {
    const QJsonArray at = client.value(QLatin1String("at")).toArray();
    const QJsonArray size = client.value(QLatin1String("size")).toArray();
    if (at.size() != 2 || size.size() != 2) {
        return {};
    }
    return QRect(at[0].toInt(), at[1].toInt(), size[0].toInt(), size[1].toInt());
}

// Earlier versions give fullscreen as a boolean, later ones as a mode number.
bool isFullscreen(const QJsonObject& client) {
    const QJsonValue fullscreen = client.value(QLatin1String("fullscreen"));
    return fullscreen.isBool() ? fullscreen.toBool() : fullscreen.toInt(0) != 0;
}

struct Window {
    QRect rect;
    int layer = 0;  // lower is drawn above
    int focusOrder = 0;
};

}  // namespace

QList<QRect> HyprlandClients::visibleWindows(const QJsonDocument& clients,
                                             const QJsonDocument& monitors) {
    QSet<int> shown;
    QSet<int> shownSpecial;
    for (const QJsonValue& value : monitors.array()) {
        const QJsonObject monitor = value.toObject();
        if (monitor.value(QLatin1String("disabled")).toBool(false)) {
            continue;
        }
        const int active = workspaceIdOf(monitor.value(QLatin1String("activeWorkspace")));
        const int special = workspaceIdOf(monitor.value(QLatin1String("specialWorkspace")));
        if (isWorkspace(active)) {
            shown.insert(active);
        }
        if (isWorkspace(special)) {
            shownSpecial.insert(special);
        }
    }

    QList<Window> windows;
    for (const QJsonValue& value : clients.array()) {
        const QJsonObject client = value.toObject();
        if (!client.value(QLatin1String("mapped")).toBool(false) ||
            client.value(QLatin1String("hidden")).toBool(false)) {
            continue;
        }
        const int workspace = workspaceIdOf(client.value(QLatin1String("workspace")));
        const bool special = shownSpecial.contains(workspace);
        const bool pinned = client.value(QLatin1String("pinned")).toBool(false);
        if (!special && !shown.contains(workspace) && !pinned) {
            continue;
        }
        const QRect rect = rectOf(client);
        if (rect.isEmpty()) {
            continue;
        }
        int layer = 3;
        if (isFullscreen(client)) {
            layer = 0;
        } else if (pinned) {
            layer = 1;
        } else if (client.value(QLatin1String("floating")).toBool(false)) {
            layer = 2;
        }
        if (!special) {
            layer += 4;
        }
        windows.append(
            Window{rect, layer, client.value(QLatin1String("focusHistoryID")).toInt(INT_MAX)});
    }
    std::stable_sort(windows.begin(), windows.end(), [](const Window& a, const Window& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.focusOrder < b.focusOrder;
    });
    QList<QRect> rects;
    rects.reserve(windows.size());
    for (const Window& window : windows) {
        rects.append(window.rect);
    }
    return rects;
}

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "QtPrinters.h"
#include "platform/linux/hyprland/HyprlandClients.h"

namespace {

// A client as j/clients reports it, with what the cases vary.
struct Client {
    QRect rect;
    int workspace = 1;
    int focusHistoryId = 0;
    bool floating = false;
    bool mapped = true;
    bool hidden = false;
    QJsonValue fullscreen = 0;
    bool pinned = false;
};

QJsonObject clientJson(const Client& client) {
    return QJsonObject{
        {"address", "0x5a1"},
        {"mapped", client.mapped},
        {"hidden", client.hidden},
        {"at", QJsonArray{client.rect.x(), client.rect.y()}},
        {"size", QJsonArray{client.rect.width(), client.rect.height()}},
        {"workspace",
         QJsonObject{{"id", client.workspace}, {"name", QString::number(client.workspace)}}},
        {"floating", client.floating},
        {"pinned", client.pinned},
        {"fullscreen", client.fullscreen},
        {"monitor", 0},
        {"class", "foot"},
        {"focusHistoryID", client.focusHistoryId},
    };
}

// A monitor showing `workspace`, and `special` above it unless 0.
QJsonObject monitorJson(int id, QRect rect, int workspace, int special = 0) {
    return QJsonObject{
        {"id", id},
        {"name", QStringLiteral("DP-%1").arg(id)},
        {"x", rect.x()},
        {"y", rect.y()},
        {"width", rect.width()},
        {"height", rect.height()},
        {"scale", 1.0},
        {"activeWorkspace", QJsonObject{{"id", workspace}, {"name", QString::number(workspace)}}},
        {"specialWorkspace",
         QJsonObject{{"id", special}, {"name", special == 0 ? "" : "special:scratch"}}},
        {"focused", id == 0},
    };
}

TEST(HyprlandClientsTest, VisibleWindowsAreThoseShownNowFrontToBack) {
    const QJsonArray oneMonitor{monitorJson(0, {0, 0, 1920, 1080}, 1)};
    const QRect left(10, 10, 940, 1060);
    const QRect right(960, 10, 950, 1060);
    const QRect dialog(600, 300, 400, 300);
    const QRect picker(700, 400, 300, 200);
    struct Case {
        const char* name;
        QList<Client> clients;
        QJsonArray monitors;
        QList<QRect> expected;
    };
    const Case cases[] = {
        {"tiled, most recently focused first",
         {{left, 1, 1}, {right, 1, 0}},
         oneMonitor,
         {right, left}},
        {"hidden (a group's other tabs) and unmapped clients are not seen",
         {{left, 1, 0}, {left, 1, 1, false, true, true}, {right, 1, 2, false, false}},
         oneMonitor,
         {left}},
        {"another workspace is not seen", {{left, 1, 0}, {right, 2, 1}}, oneMonitor, {left}},
        {"floating above tiled, even the one focused less recently",
         {{left, 1, 0}, {dialog, 1, 2, true}, {picker, 1, 1, true}},
         oneMonitor,
         {picker, dialog, left}},
        {"fullscreen above floating; a mode number or a flag",
         {{dialog, 1, 0, true}, {left, 1, 1, false, true, false, 2}},
         oneMonitor,
         {left, dialog}},
        {"fullscreen of old versions: a flag",
         {{dialog, 1, 0, true}, {left, 1, 1, false, true, false, true}},
         oneMonitor,
         {left, dialog}},
        {"a shown special workspace lies above the normal one",
         {{left, 1, 0, true}, {right, -98, 1}},
         QJsonArray{monitorJson(0, {0, 0, 1920, 1080}, 1, -98)},
         {right, left}},
        {"a special workspace not shown is not seen",
         {{left, 1, 0}, {right, -98, 1}},
         oneMonitor,
         {left}},
        {"a pinned window is seen whatever workspace it names",
         {{left, 1, 1}, {picker, 3, 0, true, true, false, 0, true}},
         oneMonitor,
         {picker, left}},
        {"two monitors with offsets: both shown workspaces, in layout coordinates",
         {{QRect(1930, -190, 1260, 1420), 4, 1}, {left, 1, 0}, {QRect(1930, 0, 10, 10), 5, 2}},
         QJsonArray{monitorJson(0, {0, 0, 1920, 1080}, 1),
                    monitorJson(1, {1920, -200, 1280, 1440}, 4)},
         {left, QRect(1930, -190, 1260, 1420)}},
        {"an empty size is no box", {{QRect(10, 10, 0, 100), 1, 0}}, oneMonitor, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonArray clients;
        for (const Client& client : c.clients) {
            clients.append(clientJson(client));
        }

        EXPECT_EQ(
            HyprlandClients::visibleWindows(QJsonDocument(clients), QJsonDocument(c.monitors)),
            c.expected);
    }
}

TEST(HyprlandClientsTest, AnswersThatAreNotListsGiveNoWindows) {
    const QJsonArray clients{clientJson({QRect(0, 0, 100, 100)})};
    const QJsonArray monitors{monitorJson(0, {0, 0, 1920, 1080}, 1)};
    EXPECT_TRUE(HyprlandClients::visibleWindows(QJsonDocument(clients), QJsonDocument()).isEmpty());
    EXPECT_TRUE(HyprlandClients::visibleWindows(QJsonDocument(QJsonObject{{"error", "x"}}),
                                                QJsonDocument(monitors))
                    .isEmpty());
}

}  // namespace

/*
 * Drives FreedesktopNotifications against a fake notification server on a private session bus,
 * both living in this process on separate connections. notify() leads to a Notify call that the
 * fake records and numbers; a test then plays the user by announcing ActionInvoked or
 * NotificationClosed signals and checks which callbacks ran. The two sides meet through the event
 * loop, so the usual order is to wait until the fake has recorded a notice, call roundTrip() so
 * that the client learns its id, and then announce something about it.
 */
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

#include "PrivateSessionBus.h"
#include "QtPrinters.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "support/CollectedWarnings.h"

namespace {

constexpr int waitLimitMs = 20000;

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification server on the test's bus that keeps what it is asked to show
// and numbers the notices from 7 on.
class NotificationServerOnBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Received> received;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout) {
        received.append({appName, replacesId, appIcon, summary, body, actions, hints, timeout});
        // The size is read after the append, so the first notice gets 6 + 1 = 7 and the second 8.
        // Tests rely on these numbers when they name a notice in a signal.
        return 6 + static_cast<uint>(received.size());
    }
    // Records the id without announcing NotificationClosed back; a test that wants that signal
    // sends it itself.
    void CloseNotification(uint id) { closed.append(id); }

public:
    QList<uint> closed;
};

// A private session bus with a connection for the notifications and one for
// the test's notification server.
class FreedesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        address = sessionBus.start(dir.path());
        ASSERT_FALSE(address.isEmpty()) << sessionBus.error().toStdString();

        // QtDBus keeps connections by name for the whole process, so a fresh number per test
        // (notifications-1, notifications-2) stops one test from picking up another's connection
        // to a bus that has gone.
        static int serial = 0;
        ++serial;
        clientBusName = QStringLiteral("notifications-%1").arg(serial);
        serverBusName = QStringLiteral("notification-server-%1").arg(serial);
        notifications = std::make_unique<FreedesktopNotifications>(
            QDBusConnection::connectToBus(address, clientBusName));
        ASSERT_TRUE(QDBusConnection(clientBusName).isConnected());
    }

    void TearDown() override {
        // The client goes first, while its connection still exists, and the bus daemon stops last,
        // once both connections are closed.
        notifications.reset();
        QDBusConnection::disconnectFromBus(clientBusName);
        QDBusConnection::disconnectFromBus(serverBusName);
        sessionBus.stop();
    }

    QDBusConnection startServer() {
        QDBusConnection bus = QDBusConnection::connectToBus(address, serverBusName);
        // The object is exported before the name is claimed, so whoever sees the name on the bus
        // finds Notify there.
        EXPECT_TRUE(
            bus.registerObject(notificationsPath, &server, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService(notificationsService));
        return bus;
    }

    // The server announces something about notice `id`, as a desktop does
    // when the user acts on it.
    void announce(QDBusConnection& bus, const QString& signal, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createSignal(notificationsPath, notificationsService, signal);
        message.setArguments(arguments);
        ASSERT_TRUE(bus.send(message));
    }

    // A call to the bus and back: the replies to what we sent before it are in.
    void roundTrip() {
        // call() blocks until the bus answers, and messages to one connection arrive in order, so
        // earlier replies have been received by then; processEvents() hands them to their
        // handlers. It can't help with a notice the fake has not handled yet, hence the wait for
        // server.received before it.
        const QDBusMessage reply =
            QDBusConnection(clientBusName)
                .call(QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage);
        QCoreApplication::processEvents();
    }

    // The callback counts into the caller's variable by reference, so that variable has to outlive
    // the notice.
    Notifications::Notice notice(int& runs) {
        return {QStringLiteral("Screenshot not saved"),
                QStringLiteral("It could not be written to /media/stick: No space left on device."),
                QStringLiteral("Save As…"), [&runs] { ++runs; }};
    }

    QTemporaryDir dir;
    PrivateSessionBus sessionBus;
    QString address;
    QString clientBusName;
    QString serverBusName;
    std::unique_ptr<FreedesktopNotifications> notifications;
    NotificationServerOnBus server;
};

TEST_F(FreedesktopNotificationsTest, TheServerGetsTheNoticeWithItsActionAndOurName) {
    startServer();
    int runs = 0;

    notifications->notify(notice(runs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }, waitLimitMs));

    const NotificationServerOnBus::Received& got = server.received.first();
    EXPECT_EQ(got.appName, QStringLiteral("Clipwren"));
    EXPECT_EQ(got.replacesId, 0u);
    EXPECT_EQ(got.appIcon, QStringLiteral("io.github.clipwren.Clipwren"));
    EXPECT_EQ(got.summary, QStringLiteral("Screenshot not saved"));
    EXPECT_EQ(got.body,
              QStringLiteral("It could not be written to /media/stick: No space left on device."));
    // The list alternates key and label. One action is offered twice, under "default" and under
    // "save-as", so both keys must run it.
    EXPECT_EQ(got.actions, (QStringList{"default", "Save As…", "save-as", "Save As…"}));
    EXPECT_EQ(got.hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("io.github.clipwren.Clipwren"));
    EXPECT_EQ(got.timeout, -1);
    EXPECT_EQ(runs, 0);
}

TEST_F(FreedesktopNotificationsTest, PickingTheActionRunsItUntilTheNoticeCloses) {
    QDBusConnection bus = startServer();
    int firstRuns = 0;
    int secondRuns = 0;
    notifications->notify(notice(firstRuns));
    notifications->notify(notice(secondRuns));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received.size() == 2; }, waitLimitMs));
    roundTrip();

    // The counts are running totals after the step. Ids follow the order of notify(): 7 is the
    // first notice, 8 the second, so invoking 8 gives 0 and 1, and invoking 7 next gives 1 and 1.
    struct Step {
        const char* signal;
        QVariantList arguments;
        int firstRuns;
        int secondRuns;
    };
    const Step steps[] = {
        {"ActionInvoked", {8u, QStringLiteral("save-as")}, 0, 1},
        {"ActionInvoked", {7u, QStringLiteral("default")}, 1, 1},
        {"ActionInvoked", {7u, QStringLiteral("something-else")}, 1, 1},
        {"ActionInvoked", {99u, QStringLiteral("save-as")}, 1, 1},  // another program's notice
        {"NotificationClosed", {7u, 2u}, 1, 1},
        {"ActionInvoked", {7u, QStringLiteral("save-as")}, 1, 1},  // closed: nothing to run
        {"ActionInvoked", {8u, QStringLiteral("save-as")}, 1, 2},
    };
    for (const Step& step : steps) {
        announce(bus, QString::fromLatin1(step.signal), step.arguments);
        // For steps that should run nothing the wait below succeeds at once, so the round trip is
        // what gives an unwanted callback time to show.
        roundTrip();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return firstRuns == step.firstRuns && secondRuns == step.secondRuns; },
            waitLimitMs))
            << step.signal << " " << step.arguments.first().toUInt();
    }
}

TEST_F(FreedesktopNotificationsTest, ANoticeWithTwoActionsRunsEachByItsKey) {
    QDBusConnection bus = startServer();
    QStringList ran;
    notifications->notify({QStringLiteral("Clipwren 2026-12-18 at 09.00.00.png"),
                           QStringLiteral("Copied"),
                           QStringLiteral("Open"),
                           [&ran] { ran << "open"; },
                           {{QStringLiteral("Show in Folder"), [&ran] { ran << "folder"; }}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(server.received.first().actions,
              (QStringList{"default", "Open", "save-as", "Open", "action-2", "Show in Folder"}));
    roundTrip();

    // "action-3" belongs to nothing in this notice, so four signals give three runs: "action-2"
    // the folder, "default" and "save-as" both the first action.
    const QString keys[] = {"action-2", "default", "action-3", "save-as"};
    for (const QString& key : keys) {
        announce(bus, QStringLiteral("ActionInvoked"), {7u, key});
        roundTrip();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, waitLimitMs));
    EXPECT_EQ(ran, (QStringList{"folder", "open", "open"}));
}

TEST_F(FreedesktopNotificationsTest, AServerThatKeepsEveryNoticeHasTheOldestClosedBeyondTheLimit) {
    QDBusConnection bus = startServer();
    constexpr int extra = 3;
    const int count = int(FreedesktopNotifications::maximumKeptActions) + extra;
    // Sized in full beforehand, because the callbacks keep references to its elements.
    QList<int> runs(count, 0);
    for (int& r : runs) {
        notifications->notify(notice(r));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received.size() == count; }, waitLimitMs));
    roundTrip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closed.size() == extra; }, waitLimitMs));
    EXPECT_EQ(server.closed, (QList<uint>{7u, 8u, 9u}));

    // The closed ones keep nothing to run; the newest still do what they offer.
    const uint newest = 6u + uint(count);
    // The signal for the closed notice goes first: once the newest has run, the earlier one has
    // been handled too, which makes the zero below meaningful.
    announce(bus, QStringLiteral("ActionInvoked"), {7u, QStringLiteral("save-as")});
    announce(bus, QStringLiteral("ActionInvoked"), {newest, QStringLiteral("save-as")});
    roundTrip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.last() == 1; }, waitLimitMs));
    EXPECT_EQ(runs.first(), 0);

    // A notice the server closed itself frees its place: the next one is kept
    // (its action runs) and nothing more is closed.
    announce(bus, QStringLiteral("NotificationClosed"), {newest, 2u});
    roundTrip();
    int nextRuns = 0;
    notifications->notify(notice(nextRuns));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received.size() == count + 1; }, waitLimitMs));
    // Until its reply is in, the new notice's id is unknown and its action ignored.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Announces again until the callback runs. A second signal may go out before the first
            // takes effect, so the check is for more than zero runs, not exactly one. The id is
            // newest + 1 because the fake has recorded one more notice.
            if (nextRuns == 0) {
                announce(bus, QStringLiteral("ActionInvoked"),
                         {newest + 1u, QStringLiteral("save-as")});
                roundTrip();
            }
            return nextRuns > 0;
        },
        waitLimitMs));
    roundTrip();
    EXPECT_EQ(server.closed.size(), extra);
}

TEST_F(FreedesktopNotificationsTest, WithoutAServerNothingIsShownAndNothingIsSaid) {
    CollectedWarnings warnings;
    int runs = 0;
    notifications->notify(notice(runs));
    // The bus deals with whatever the first notify() sent while nobody owns the service name, so
    // the server started next can't receive it late.
    roundTrip();

    // A server that starts later shows only what comes after it.
    startServer();
    notifications->notify(notice(runs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }, waitLimitMs));
    roundTrip();

    EXPECT_EQ(server.received.size(), 1);
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();

    // And without any bus at all, nothing is tried.
    FreedesktopNotifications offline(QDBusConnection(QStringLiteral("no-such-connection")));
    // An unknown connection name yields a QDBusConnection that is not connected; notify() has to
    // cope with it and run no callback.
    offline.notify(notice(runs));
    EXPECT_EQ(runs, 0);
}

}  // namespace

#include "FreedesktopNotificationsTest.moc"

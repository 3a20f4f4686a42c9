#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QTemporaryDir>
#include <QThread>

#include "FakePortalBus.h"
#include "ServingThread.h"
#include "platform/linux/session/SessionBusServices.h"
#include "support/TestFiles.h"

namespace {

class ScreenshotVersion : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
    Q_PROPERTY(uint version READ version)

public:
    explicit ScreenshotVersion(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    uint version() const { return 2; }
};

class GlobalShortcutsVersion : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    explicit GlobalShortcutsVersion(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    uint version() const { return 1; }
};

class GnomeShell : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell")
    Q_PROPERTY(QString ShellVersion READ shellVersion)

public:
    QString shellVersion() const { return QStringLiteral("48.2"); }
};

TEST(SessionBusServicesTest, TheCompositorsAndPortalVersionsAreReadFromTheBus) {
    FakePortalBus bus;
    const QString problem = bus.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

    EXPECT_EQ(SessionBusServices::probe(bus.client()), SessionBusServices{})
        << "nothing answers yet";

    // The answers come from another thread: the probe waits for each one.
    ServingThread serving;
    serving.start();
    auto* portal = new QObject;
    new ScreenshotVersion(portal);
    new GlobalShortcutsVersion(portal);
    auto* shell = new GnomeShell;
    for (QObject* object : {portal, static_cast<QObject*>(shell)}) {
        object->moveToThread(&serving);
        QObject::connect(&serving, &QThread::finished, object, &QObject::deleteLater);
    }
    QDBusConnection server = bus.server();
    ASSERT_TRUE(
        server.registerObject(PortalRequest::objectPath, portal, QDBusConnection::ExportAdaptors));
    ASSERT_TRUE(server.registerService(PortalRequest::service));
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/gnome/Shell"), shell,
                                      QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.gnome.Shell")));

    const SessionBusServices services = SessionBusServices::probe(bus.client());
    EXPECT_FALSE(services.kwin);
    EXPECT_TRUE(services.gnomeShell);
    EXPECT_EQ(services.gnomeShellVersion, QStringLiteral("48.2"));
    EXPECT_EQ(services.gnomeShellMajor(), 48);
    EXPECT_EQ(services.screenshotPortal, 2u);
    EXPECT_EQ(services.globalShortcutsPortal, 1u);
    server.unregisterObject(PortalRequest::objectPath);
    server.unregisterObject(QStringLiteral("/org/gnome/Shell"));
}

// A portal the bus could start is not waited for: it is asked to start, and
// what it offers is left to its first use.
TEST(SessionBusServicesTest, APortalNotRunningYetIsStartedWithoutWaitingForIt) {
    QTemporaryDir services;
    TestFiles::writeFile(services.filePath(QStringLiteral("portal.service")),
                         "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\n"
                         "Exec=/bin/false\n");
    FakePortalBus bus;
    const QString problem = bus.start(services.path());
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

    const SessionBusServices found = SessionBusServices::probe(bus.client());
    EXPECT_TRUE(found.portalStartable);
    EXPECT_EQ(found.screenshotPortal, 0u);
    EXPECT_TRUE(found.mayHaveScreenshotPortal());
    EXPECT_TRUE(found.mayHaveGlobalShortcutsPortal());
}

TEST(SessionBusServicesTest, NoBusAnswersNothing) {
    EXPECT_EQ(SessionBusServices::probe(QDBusConnection(QStringLiteral("no-such-connection"))),
              SessionBusServices{});
}

}  // namespace

#include "SessionBusServicesTest.moc"

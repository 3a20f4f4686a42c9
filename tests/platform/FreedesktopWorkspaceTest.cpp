/*
 * Checks how FreedesktopWorkspace reveals a file: it asks the org.freedesktop.FileManager1 service
 * over D-Bus, and opens the containing folder when that can't be done. A private bus replaces the
 * user's session, FileManagerOnBus takes the ShowItems calls, and FolderOpener receives the file
 * URLs that go to QDesktopServices, so neither route reaches the real desktop. The outcome arrives
 * through the event loop, so the tests wait on one of the two recorders before they compare. The
 * cases take away one thing after another: the service name, a good answer, a working activation,
 * the bus itself.
 */
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "PrivateSessionBus.h"
#include "QtPrinters.h"
#include "platform/linux/FreedesktopWorkspace.h"

namespace {

constexpr int waitLimitMs = 20000;

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// A file manager on the test's bus that records what it is asked to show.
class FileManagerOnBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    bool answerWithError = false;
    QList<QStringList> shownItems;
    QStringList startupIds;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        shownItems.append(uris);
        startupIds.append(startupId);
        // The request is recorded before the error goes out, so a test can tell that the file
        // manager was asked and refused. sendErrorReply() works while a D-Bus call is being
        // handled and takes the place of the normal reply.
        if (answerWithError) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show that"));
        }
    }
};

// Stands in for the desktop's URL launcher.
class FolderOpener : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened.append(url); }
};

// A private session bus whose only activatable services are the ones a test
// writes, a connection for the workspace and one for the test's file manager.
class FreedesktopWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The daemon is pointed at this folder when it starts, so it has to exist by then, even
        // empty.
        ASSERT_TRUE(QDir().mkpath(serviceDir));
        address = sessionBus.start(dir.path(), serviceDir);
        ASSERT_FALSE(address.isEmpty()) << sessionBus.error().toStdString();

        // QtDBus looks connections up by name across the process, so a reused name could hand a
        // test the connection to an earlier, stopped bus.
        static int serial = 0;
        ++serial;
        workspaceBusName = QStringLiteral("workspace-%1").arg(serial);
        fileManagerBusName = QStringLiteral("file-manager-%1").arg(serial);
        workspace = std::make_unique<FreedesktopWorkspace>(
            QDBusConnection::connectToBus(address, workspaceBusName));
        ASSERT_TRUE(QDBusConnection(workspaceBusName).isConnected());

        // Handlers are global to the process: from here file URLs given to
        // QDesktopServices::openUrl() go to the opener's slot, found by its name. TearDown()
        // removes the handler while the opener still exists.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "openUrl");
    }

    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        workspace.reset();
        QDBusConnection::disconnectFromBus(workspaceBusName);
        QDBusConnection::disconnectFromBus(fileManagerBusName);
        sessionBus.stop();
    }

    QDBusConnection startFileManager() {
        QDBusConnection bus = QDBusConnection::connectToBus(address, fileManagerBusName);
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                       &fileManager, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService(fileManagerService));
        return bus;
    }

    // Makes the file manager activatable: starting it runs `command`.
    void makeActivatable(const QString& command) {
        QFile service(serviceDir + QStringLiteral("/org.freedesktop.FileManager1.service"));
        ASSERT_TRUE(service.open(QIODevice::WriteOnly));
        // Both values go into one arg() call, which fills the places in a single pass, so a
        // percent sign in the command is not taken for a place.
        service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n")
                          .arg(fileManagerService, command)
                          .toUtf8());
        service.close();
        // Has the daemon read the folder again, since it started before the service file was
        // written. The call blocks, so the service is known once this returns.
        const QDBusMessage reply =
            QDBusConnection(workspaceBusName)
                .call(QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage);
    }

    QString pathOf(const QString& relative) const { return dir.filePath(relative); }
    QUrl folderOf(const QString& relative) const {
        // The parent of the file, absolute: later/shot.png gives the folder later under dir.
        // Neither has to exist.
        return QUrl::fromLocalFile(QFileInfo(pathOf(relative)).absolutePath());
    }

    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it.
    QString serviceDir = dir.filePath(QStringLiteral("services"));
    PrivateSessionBus sessionBus;
    QString address;
    QString workspaceBusName;
    QString fileManagerBusName;
    std::unique_ptr<FreedesktopWorkspace> workspace;
    FileManagerOnBus fileManager;
    FolderOpener opener;
};

TEST_F(FreedesktopWorkspaceTest, AsksTheFileManagerToShowExactlyTheFilesUri) {
    QDBusConnection bus = startFileManager();
    // Spaces, letters beyond ASCII, and characters with a meaning in a URI. In the last name an
    // unescaped # would start a fragment and an unescaped ? a query, so the path read back would
    // be cut short.
    const QStringList names = {
        QStringLiteral("Clipwren/Clipwren 2025-03-03 at 14.05.09.png"),
        QStringLiteral("Bildschirmfotos – Übersicht/Schnappschuss é 日本.png"),
        QStringLiteral("odd/100% #1 ?a=b&c.png"),
    };

    for (const QString& name : names) {
        const qsizetype before = fileManager.shownItems.size();
        workspace->activateFileViewerSelecting(pathOf(name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fileManager.shownItems.size() == before + 1; },
                                    waitLimitMs))
            << name.toStdString();

        const QStringList uris = fileManager.shownItems.last();
        ASSERT_EQ(uris.size(), 1) << name.toStdString();
        const QString& uri = uris.first();
        EXPECT_TRUE(uri.startsWith(QStringLiteral("file:///"))) << uri.toStdString();
        EXPECT_FALSE(uri.contains(QLatin1Char(' '))) << uri.toStdString();
        EXPECT_TRUE(std::all_of(uri.begin(), uri.end(), [](QChar c) { return c.unicode() < 128; }))
            << "a URI is ASCII, percent-encoded: " << uri.toStdString();
        // Strict parsing accepts no sloppy encoding, and the way back to a local path shows that
        // nothing was lost or escaped twice.
        const QUrl parsed = QUrl::fromEncoded(uri.toLatin1(), QUrl::StrictMode);
        EXPECT_TRUE(parsed.isValid()) << uri.toStdString();
        EXPECT_EQ(parsed.toLocalFile(), pathOf(name)) << uri.toStdString();
        EXPECT_EQ(fileManager.startupIds.last(), QString());
    }

    // Once the file manager is gone, the next reveal opens its folder: the
    // reveals before it, answered already, opened nothing.
    ASSERT_TRUE(bus.unregisterService(fileManagerService));
    workspace->activateFileViewerSelecting(pathOf(QStringLiteral("later/shot.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(opener.opened, QList<QUrl>{folderOf(QStringLiteral("later/shot.png"))});
    EXPECT_EQ(fileManager.shownItems.size(), names.size());
}

TEST_F(FreedesktopWorkspaceTest, WithoutAFileManagerOpensTheFolder) {
    const QString name = QStringLiteral("My Shots/é shot.png");
    // Nobody owns the service name and the service folder is empty, so the bus has no one to
    // deliver a call to.
    workspace->activateFileViewerSelecting(pathOf(name));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(opener.opened, QList<QUrl>{folderOf(name)});
}

TEST_F(FreedesktopWorkspaceTest, WhenTheFileManagerAnswersAnErrorOpensTheFolder) {
    fileManager.answerWithError = true;
    startFileManager();
    const QString name = QStringLiteral("shots/shot.png");
    workspace->activateFileViewerSelecting(pathOf(name));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(fileManager.shownItems.size(), 1);
    EXPECT_EQ(opener.opened, QList<QUrl>{folderOf(name)});
}

// Activation starts a program that never registers the name: the bus was asked
// to start the file manager, and when that fails the folder opens.
TEST_F(FreedesktopWorkspaceTest, StartsAnActivatableFileManagerAndFallsBackWhenItFails) {
    // The command leaves this file behind, which proves that the daemon ran it; it then exits
    // without claiming the name, so the activation fails.
    const QString started = pathOf(QStringLiteral("file-manager-started"));
    makeActivatable(QStringLiteral("/bin/sh -c 'touch %1; exit 1'").arg(started));
    const QString name = QStringLiteral("shots/shot.png");
    workspace->activateFileViewerSelecting(pathOf(name));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, waitLimitMs));
    EXPECT_TRUE(QFileInfo::exists(started));
    EXPECT_EQ(opener.opened, QList<QUrl>{folderOf(name)});
}

TEST_F(FreedesktopWorkspaceTest, WithoutABusOpensTheFolder) {
    // A name of its own keeps this connection apart from the fixture's. The inner block destroys
    // the workspace before that connection is closed.
    const QString deadBus = QStringLiteral("no-bus-%1").arg(workspaceBusName);
    {
        FreedesktopWorkspace unconnected(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + pathOf(QStringLiteral("no-such-socket")), deadBus));
        unconnected.activateFileViewerSelecting(pathOf(QStringLiteral("a/b.png")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, waitLimitMs));
    }
    QDBusConnection::disconnectFromBus(deadBus);
    EXPECT_EQ(opener.opened, QList<QUrl>{folderOf(QStringLiteral("a/b.png"))});
}

// The daemon stops while a reveal is on its way: the folder still opens.
TEST_F(FreedesktopWorkspaceTest, WhenTheBusGoesAwayOpensTheFolder) {
    // Stopped here and again in TearDown(), so stop() must put up with a bus that has already
    // ended.
    ASSERT_TRUE(sessionBus.stop());
    workspace->activateFileViewerSelecting(pathOf(QStringLiteral("gone/shot.png")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(opener.opened, QList<QUrl>{folderOf(QStringLiteral("gone/shot.png"))});
}

}  // namespace

#include "FreedesktopWorkspaceTest.moc"

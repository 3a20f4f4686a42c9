#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>

#include "FakePortalBus.h"
#include "FakeScreenshotPortal.h"
#include "ServingThread.h"
#include "platform/linux/portal/PortalScreenCaptureAccess.h"
#include "support/TestFiles.h"

namespace {

constexpr int waitLimitMs = 20000;

using Permissions = QMap<QString, QStringList>;

// The portal's permission store, holding the screenshot entry the test sets.
class PermissionStoreOnBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.PermissionStore")

public:
    // Nothing: the entry does not exist.
    void setScreenshot(std::optional<Permissions> entry) {
        const QMutexLocker locked(&mutex_);
        screenshot_ = std::move(entry);
    }

public slots:
    // Answered on the serving thread: the lookup is a blocking call. The
    // reply (a{sas} v) is written out by hand, as the real store sends it.
    void Lookup(const QString& table, const QString& id) {
        const QMutexLocker locked(&mutex_);
        if (table != QStringLiteral("screenshot") || id != QStringLiteral("screenshot") ||
            !screenshot_) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("No entry for screenshot"));
            return;
        }
        QDBusArgument permissions;
        permissions.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QStringList>());
        for (auto entry = screenshot_->cbegin(); entry != screenshot_->cend(); ++entry) {
            permissions.beginMapEntry();
            permissions << entry.key() << entry.value();
            permissions.endMapEntry();
        }
        permissions.endMap();
        setDelayedReply(true);
        QDBusMessage reply = message().createReply();
        reply << QVariant::fromValue(permissions)
              << QVariant::fromValue(QDBusVariant(QByteArray()));
        connection().send(reply);
    }

private:
    QMutex mutex_;
    std::optional<Permissions> screenshot_;
};

class PortalScreenCaptureAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString problem = bus.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        portal = std::make_unique<ScreenshotPortalOnBus>(bus.server());
        ASSERT_TRUE(bus.serve(portal.get()));
        serving.start();
        store = new PermissionStoreOnBus;
        store->moveToThread(&serving);
        QObject::connect(&serving, &QThread::finished, store, &QObject::deleteLater);
        ASSERT_TRUE(bus.server().registerObject(
            QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"), store,
            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.server().registerService(
            QStringLiteral("org.freedesktop.impl.portal.PermissionStore")));
        access = std::make_unique<PortalScreenCaptureAccess>(bus.client());
        access->setAnswerHandler([this] { ++answers; });
    }
    void TearDown() override {
        bus.server().unregisterObject(
            QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"));
    }

    QTemporaryDir dir;
    FakePortalBus bus;
    std::unique_ptr<ScreenshotPortalOnBus> portal;
    ServingThread serving;
    PermissionStoreOnBus* store = nullptr;
    std::unique_ptr<PortalScreenCaptureAccess> access;
    int answers = 0;
};

TEST_F(PortalScreenCaptureAccessTest, TheStoredAnswerDecidesAndOnlyARefusalHasARemedy) {
    using Stored = PortalScreenCaptureAccess::Stored;
    const struct {
        const char* what;
        std::optional<Permissions> entry;
        Stored stored;
        bool granted;
    } cases[] = {
        {"never asked", std::nullopt, Stored::nothing, false},
        {"allowed", Permissions{{QString(), {QStringLiteral("yes")}}}, Stored::yes, true},
        {"denied", Permissions{{QString(), {QStringLiteral("no")}}}, Stored::no, false},
        {"only a sandboxed app's answer",
         Permissions{{QStringLiteral("org.example.App"), {QStringLiteral("yes")}}}, Stored::nothing,
         false},
    };
    for (const auto& testCase : cases) {
        store->setScreenshot(testCase.entry);
        EXPECT_EQ(access->stored(), testCase.stored) << testCase.what;
        EXPECT_EQ(access->preflight(), testCase.granted) << testCase.what;
        EXPECT_EQ(access->refusalRemedy().isEmpty(), testCase.stored != Stored::no)
            << testCase.what;
    }
    store->setScreenshot(Permissions{{QString(), {QStringLiteral("no")}}});
    EXPECT_TRUE(access->refusalRemedy() == PortalScreenCaptureAccess::refusalText());
}

TEST_F(PortalScreenCaptureAccessTest, WithoutAStoreThePortalIsLeftToDecide) {
    bus.server().unregisterService(QStringLiteral("org.freedesktop.impl.portal.PermissionStore"));
    EXPECT_EQ(access->stored(), PortalScreenCaptureAccess::Stored::unreadable);
    EXPECT_TRUE(access->preflight());
    EXPECT_TRUE(access->refusalRemedy().isEmpty());
}

TEST_F(PortalScreenCaptureAccessTest, AskingTakesOneScreenshotWithoutADialogAndRemovesIt) {
    EXPECT_FALSE(access->request()) << "the answer comes later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal->asked.isEmpty(); }, waitLimitMs));
    EXPECT_FALSE(portal->asked.first().options.value(QStringLiteral("interactive")).toBool());
    EXPECT_FALSE(access->request()) << "one question at a time";
    bus.roundTrip();
    EXPECT_EQ(portal->asked.size(), 1);

    const QString picture = dir.filePath(QStringLiteral("Screenshot.png"));
    TestFiles::writeFile(picture, QByteArray("\x89PNG"));
    // GNOME stores the answer before the picture arrives.
    store->setScreenshot(Permissions{{QString(), {QStringLiteral("yes")}}});
    ASSERT_TRUE(bus.respond(portal->asked.first().requestPath, 0,
                            {{QStringLiteral("uri"), QUrl::fromLocalFile(picture).toString()}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, waitLimitMs));
    EXPECT_FALSE(QFile::exists(picture)) << "nothing is left among the user's pictures";
    EXPECT_TRUE(access->preflight());
}

TEST_F(PortalScreenCaptureAccessTest, AScreenshotThatWentThroughGrantsAlsoWhereNothingIsStored) {
    EXPECT_FALSE(access->request());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal->asked.isEmpty(); }, waitLimitMs));
    ASSERT_TRUE(bus.respond(portal->asked.first().requestPath, 0, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, waitLimitMs));
    EXPECT_TRUE(access->preflight());
    EXPECT_TRUE(access->request());
}

TEST_F(PortalScreenCaptureAccessTest, ARefusalIsNotAskedAgainAndADeniedQuestionStaysRefused) {
    store->setScreenshot(Permissions{{QString(), {QStringLiteral("no")}}});
    EXPECT_FALSE(access->request());
    bus.roundTrip();
    EXPECT_TRUE(portal->asked.isEmpty()) << "asking again would show nothing";

    store->setScreenshot(std::nullopt);
    EXPECT_FALSE(access->request());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal->asked.isEmpty(); }, waitLimitMs));
    store->setScreenshot(Permissions{{QString(), {QStringLiteral("no")}}});
    ASSERT_TRUE(bus.respond(portal->asked.first().requestPath, 2, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, waitLimitMs));
    EXPECT_FALSE(access->preflight());
    EXPECT_FALSE(access->refusalRemedy().isEmpty());
}

}  // namespace

#include "PortalScreenCaptureAccessTest.moc"

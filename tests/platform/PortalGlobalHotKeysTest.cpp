#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <memory>
#include <ostream>

#include "FakePortalBus.h"
#include "QtPrinters.h"
#include "platform/linux/portal/PortalGlobalHotKeys.h"
#include "support/CollectedWarnings.h"

namespace {

using KeyCombination = GlobalHotKeys::KeyCombination;
using HotKeyIdentity = GlobalHotKeys::HotKeyIdentity;
using namespace std::chrono_literals;

constexpr int waitLimitMs = 20000;
constexpr std::chrono::milliseconds patient = 20s;
constexpr KeyCombination superShiftS{U's', GlobalHotKeys::super | GlobalHotKeys::shift};
constexpr KeyCombination ctrlAltMinus{U'-', GlobalHotKeys::control | GlobalHotKeys::alt};
constexpr HotKeyIdentity capture{GlobalHotKeys::fourCharCode("WREN"), 1};
constexpr HotKeyIdentity other{GlobalHotKeys::fourCharCode("WREN"), 2};

}  // namespace

static void PrintTo(const HotKeyIdentity& identity, std::ostream* out) {
    *out << "{" << identity.signature << ", " << identity.id << "}";
}

namespace {

// The portal's sessions, by path. As the portal does, a session goes a little
// after its Close, when the call is answered.
class FakePortalSessions : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")

public:
    QSet<QString> open;
    QStringList closed;

public slots:
    void Close() {
        const QString path = message().path();
        const QDBusMessage reply = message().createReply();
        QDBusConnection bus = connection();
        setDelayedReply(true);
        QTimer::singleShot(0, this, [this, path, reply, bus]() mutable {
            open.remove(path);
            closed.append(path);
            bus.send(reply);
        });
    }
};

// The GlobalShortcuts portal of the test. It keeps what each CreateSession
// asks for, the shortcuts decoded from the wire, and answers with the path of
// the request; the test gives the Response.
class FakeGlobalShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")

public:
    struct Shortcut {
        QString id;
        QString description;
        QString trigger;
    };
    struct Creation {
        QString requestPath;
        QString sessionToken;
        QString shortcutsSignature;
        QList<Shortcut> shortcuts;

        // Where the portal puts the session: beside the request, under "session".
        QString sessionPath() const {
            QString path = requestPath.left(requestPath.lastIndexOf(u'/') + 1) + sessionToken;
            return path.replace(QStringLiteral("/request/"), QStringLiteral("/session/"));
        }
        QStringList ids() const {
            QStringList ids;
            for (const Shortcut& shortcut : shortcuts) {
                ids << shortcut.id;
            }
            return ids;
        }
    };

    QList<Creation> creations;
    FakePortalSessions sessions;
    // When set, CreateSession fails with this D-Bus error.
    QString refusal;

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        Creation creation;
        creation.requestPath = PortalRequest::requestPath(
            message().service(), options.value(QStringLiteral("handle_token")).toString());
        creation.sessionToken = options.value(QStringLiteral("session_handle_token")).toString();
        const QVariant shortcuts = options.value(QStringLiteral("shortcuts"));
        if (shortcuts.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument argument = shortcuts.value<QDBusArgument>();
            creation.shortcutsSignature = argument.currentSignature();
            argument.beginArray();
            while (!argument.atEnd()) {
                QString id;
                QVariantMap properties;
                argument.beginStructure();
                argument >> id >> properties;
                argument.endStructure();
                creation.shortcuts.append(
                    {id, properties.value(QStringLiteral("description")).toString(),
                     properties.value(QStringLiteral("preferred_trigger")).toString()});
            }
            argument.endArray();
        }
        creations.append(creation);
        if (sessions.open.contains(creation.sessionPath())) {
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                           QStringLiteral("that session exists"));
            return {};
        }
        if (!refusal.isEmpty()) {
            sendErrorReply(refusal, QStringLiteral("global shortcuts are not for you"));
            return {};
        }
        return QDBusObjectPath(creation.requestPath);
    }
};

class PortalGlobalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString error = bus.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(bus.serve(&portal));
    }

    std::unique_ptr<PortalGlobalHotKeys> makeHotKeys(
        std::chrono::milliseconds answerLimit = patient) {
        return std::make_unique<PortalGlobalHotKeys>(bus.client(), answerLimit);
    }

    // Our end, and the portal has let our session go: the next round starts from nothing.
    void finish(std::unique_ptr<PortalGlobalHotKeys>& hotKeys) {
        hotKeys.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sessions.open.isEmpty(); }, waitLimitMs));
    }

    bool waitForCreations(qsizetype count) {
        return QTest::qWaitFor([&] { return portal.creations.size() >= count; }, waitLimitMs);
    }

    // The portal makes the session `creation` asked for and answers with its
    // handle, as a string (xdg-desktop-portal 1.16) or as an object path.
    QString openSession(const FakeGlobalShortcutsPortal::Creation& creation,
                        bool handleAsObjectPath = false) {
        const QString path = creation.sessionPath();
        if (!sessionPaths.contains(path)) {
            EXPECT_TRUE(
                bus.server().registerObject(path, &sessions, QDBusConnection::ExportAllSlots));
            sessionPaths << path;
        }
        sessions.open.insert(path);
        const QVariant handle =
            handleAsObjectPath ? QVariant::fromValue(QDBusObjectPath(path)) : QVariant(path);
        EXPECT_TRUE(
            bus.respond(creation.requestPath, 0, {{QStringLiteral("session_handle"), handle}}));
        return path;
    }

    // The portal reports shortcut `id` of `session` pressed (or released).
    void press(const QString& session, const QString& id,
               const QString& member = QStringLiteral("Activated")) {
        QDBusMessage signal = QDBusMessage::createSignal(PortalRequest::objectPath,
                                                         PortalGlobalHotKeys::interface, member);
        signal.setArguments(
            {QVariant::fromValue(QDBusObjectPath(session)), id, qulonglong(123456), QVariantMap()});
        EXPECT_TRUE(bus.server().send(signal));
    }

    static QString idOf(const FakeGlobalShortcutsPortal::Creation& creation,
                        const QString& trigger) {
        for (const auto& shortcut : creation.shortcuts) {
            if (shortcut.trigger == trigger) {
                return shortcut.id;
            }
        }
        return {};
    }

    FakePortalBus bus;
    FakeGlobalShortcutsPortal portal;
    FakePortalSessions& sessions = portal.sessions;
    QStringList sessionPaths;
};

TEST_F(PortalGlobalHotKeysTest, OneSessionUnderOurFixedTokenCarriesTheShortcutsOfOneTurn) {
    struct Case {
        KeyCombination keys;
        HotKeyIdentity identity;
        const char* trigger;
        const char* readable;
    };
    const Case cases[] = {
        {superShiftS, capture, "LOGO+SHIFT+s", "Super+Shift+S"},
        {ctrlAltMinus, other, "CTRL+ALT+minus", "Ctrl+Alt+-"},
        {{U'7', GlobalHotKeys::super},
         {GlobalHotKeys::fourCharCode("TEST"), 7},
         "LOGO+7",
         "Super+7"},
    };
    auto hotKeys = makeHotKeys();
    for (const Case& c : cases) {
        EXPECT_TRUE(hotKeys->registerHotKey(c.keys, c.identity).has_value()) << c.trigger;
    }
    // What no trigger can name is refused at once.
    EXPECT_FALSE(hotKeys->registerHotKey({U'\n', GlobalHotKeys::super}, {1, 1}).has_value());
    EXPECT_FALSE(hotKeys->registerHotKey({U's', 1u << 4}, {1, 2}).has_value());

    ASSERT_TRUE(waitForCreations(1));
    const FakeGlobalShortcutsPortal::Creation creation = portal.creations.first();
    EXPECT_EQ(creation.sessionToken, QStringLiteral("clipwren"));
    EXPECT_EQ(creation.shortcutsSignature, QStringLiteral("a(sa{sv})"));
    ASSERT_EQ(creation.shortcuts.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < creation.shortcuts.size(); ++i) {
        const auto& shortcut = creation.shortcuts.at(i);
        EXPECT_EQ(shortcut.trigger, QString::fromLatin1(cases[i].trigger));
        EXPECT_TRUE(shortcut.description.contains(QString::fromLatin1(cases[i].readable)))
            << shortcut.description.toStdString();
        EXPECT_FALSE(shortcut.id.isEmpty());
    }
    const QStringList ids = creation.ids();
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());

    // The next run asks for the same ids, so the desktop finds the keys the
    // user gave them.
    hotKeys.reset();
    auto nextRun = makeHotKeys();
    for (const Case& c : cases) {
        nextRun->registerHotKey(c.keys, c.identity);
    }
    ASSERT_TRUE(waitForCreations(2));
    EXPECT_EQ(portal.creations.at(1).ids(), creation.ids());
}

TEST_F(PortalGlobalHotKeysTest, APressReachesEveryHandlerOnlyForOurSessionAndShortcut) {
    for (const bool handleAsObjectPath : {false, true}) {
        SCOPED_TRACE(handleAsObjectPath ? "session handle as an object path"
                                        : "session handle as a string");
        portal.creations.clear();
        auto hotKeys = makeHotKeys();
        QList<std::optional<HotKeyIdentity>> first;
        QList<std::optional<HotKeyIdentity>> second;
        bool offMainThread = false;
        const auto firstHandler =
            hotKeys->installEventHandler([&](std::optional<HotKeyIdentity> identity) {
                offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
                first.append(identity);
            });
        ASSERT_TRUE(firstHandler.has_value());
        ASSERT_TRUE(hotKeys
                        ->installEventHandler([&](std::optional<HotKeyIdentity> identity) {
                            second.append(identity);
                        })
                        .has_value());
        ASSERT_TRUE(hotKeys->registerHotKey(superShiftS, capture).has_value());
        ASSERT_TRUE(hotKeys->registerHotKey(ctrlAltMinus, other).has_value());
        ASSERT_TRUE(waitForCreations(1));
        const auto creation = portal.creations.first();
        const QString captureId = idOf(creation, QStringLiteral("LOGO+SHIFT+s"));
        const QString otherId = idOf(creation, QStringLiteral("CTRL+ALT+minus"));
        // What the portal sends after the Response reaches us after it.
        const QString session = openSession(creation, handleAsObjectPath);

        // Another program's session, even under the same token.
        const QString strangers =
            PortalRequest::objectPath + QStringLiteral("/session/1_999/clipwren");
        press(session, captureId);
        press(strangers, captureId);
        press(session, QStringLiteral("someone-elses-shortcut"));
        press(session, captureId, QStringLiteral("Deactivated"));
        press(session, otherId);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return first.size() >= 2 && second.size() >= 2; }, waitLimitMs));
        const QList<std::optional<HotKeyIdentity>> expected{capture, other};
        EXPECT_EQ(first, expected);
        EXPECT_EQ(second, expected);
        EXPECT_FALSE(offMainThread);

        // A removed handler hears nothing more.
        hotKeys->removeEventHandler(*firstHandler);
        press(session, captureId);
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.size() == 3; }, waitLimitMs));
        EXPECT_EQ(first.size(), 2);
        finish(hotKeys);
    }
}

TEST_F(PortalGlobalHotKeysTest, AFailingPortalLeavesTheHotKeySilentAndSaysWhyOnce) {
    enum class Failure { error, refusal, dismissal, noSession, silence };
    struct Case {
        const char* name;
        Failure failure;
        std::chrono::milliseconds answerLimit;
        const char* why;
    };
    const Case cases[] = {
        {"an error reply", Failure::error, patient, "org.freedesktop.DBus.Error.AccessDenied"},
        {"response 2", Failure::refusal, patient, "response 2"},
        {"response 1", Failure::dismissal, patient, "response 1"},
        {"success without a session", Failure::noSession, patient, "no session"},
        {"no answer", Failure::silence, 2s, "did not answer within 2 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal.creations.clear();
        portal.refusal = c.failure == Failure::error
                             ? QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")
                             : QString();
        CollectedWarnings warnings;
        auto hotKeys = makeHotKeys(c.answerLimit);
        QList<std::optional<HotKeyIdentity>> heard;
        hotKeys->installEventHandler(
            [&](std::optional<HotKeyIdentity> identity) { heard.append(identity); });
        ASSERT_TRUE(hotKeys->registerHotKey(superShiftS, capture).has_value());
        ASSERT_TRUE(waitForCreations(1));
        const auto failed = portal.creations.first();
        switch (c.failure) {
            case Failure::refusal:
                bus.respond(failed.requestPath, 2);
                break;
            case Failure::dismissal:
                bus.respond(failed.requestPath, 1);
                break;
            case Failure::noSession:
                bus.respond(failed.requestPath, 0);
                break;
            case Failure::error:
            case Failure::silence:
                break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !warnings.lines().isEmpty(); }, waitLimitMs));
        const QString line = warnings.lines().first();
        EXPECT_TRUE(line.startsWith(
            QStringLiteral("Clipwren: the global shortcut Super+Shift+S is not available")))
            << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromLatin1(c.why))) << line.toStdString();

        // A press for the session it would have had is not ours. A later
        // registration asks again, and its session works: the press before
        // it was heard, and passed over.
        portal.refusal.clear();
        const QString session = failed.sessionPath();
        press(session, idOf(failed, QStringLiteral("LOGO+SHIFT+s")));
        ASSERT_TRUE(hotKeys->registerHotKey(ctrlAltMinus, other).has_value());
        ASSERT_TRUE(waitForCreations(2));
        const auto retried = portal.creations.at(1);
        EXPECT_EQ(retried.shortcuts.size(), 2);
        openSession(retried);
        press(session, idOf(retried, QStringLiteral("CTRL+ALT+minus")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, waitLimitMs));
        EXPECT_EQ(heard, (QList<std::optional<HotKeyIdentity>>{other}));
        EXPECT_EQ(warnings.lines().size(), 1) << warnings.lines().join('\n').toStdString();
        EXPECT_EQ(portal.creations.size(), 2);
        finish(hotKeys);
    }
}

TEST_F(PortalGlobalHotKeysTest, TheSessionClosesWhenTheLastHotKeyGoesAndWhenWeGo) {
    for (const bool byDestruction : {false, true}) {
        SCOPED_TRACE(byDestruction ? "destruction" : "unregistration");
        portal.creations.clear();
        sessions.closed.clear();
        auto hotKeys = makeHotKeys();
        int presses = 0;
        hotKeys->installEventHandler([&](std::optional<HotKeyIdentity>) { ++presses; });
        const auto ref = hotKeys->registerHotKey(superShiftS, capture);
        ASSERT_TRUE(ref.has_value());
        ASSERT_TRUE(waitForCreations(1));
        const QString session = openSession(portal.creations.first());
        // Once a press is heard, the session is open on our side too.
        press(session, portal.creations.first().shortcuts.value(0).id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, waitLimitMs));

        if (byDestruction) {
            hotKeys.reset();
        } else {
            hotKeys->unregisterHotKey(*ref);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sessions.closed.isEmpty(); }, waitLimitMs));
        EXPECT_EQ(sessions.closed, QStringList{session});
        bus.roundTrip();
        EXPECT_EQ(portal.creations.size(), 1);
    }
}

TEST_F(PortalGlobalHotKeysTest, ChangedRegistrationsCloseTheSessionAndMakeItAgainWithAll) {
    for (const bool answeredFirst : {true, false}) {
        SCOPED_TRACE(answeredFirst ? "registered after the session opened"
                                   : "registered while the portal was making it");
        portal.creations.clear();
        sessions.closed.clear();
        auto hotKeys = makeHotKeys();
        QList<std::optional<HotKeyIdentity>> heard;
        hotKeys->installEventHandler(
            [&](std::optional<HotKeyIdentity> identity) { heard.append(identity); });
        const auto captureRef = hotKeys->registerHotKey(superShiftS, capture);
        ASSERT_TRUE(captureRef.has_value());
        ASSERT_TRUE(waitForCreations(1));
        const auto first = portal.creations.first();
        QString session;
        if (answeredFirst) {
            session = openSession(first);
            press(session, first.shortcuts.value(0).id);
            ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, waitLimitMs));
            heard.clear();
        }

        ASSERT_TRUE(hotKeys->registerHotKey(ctrlAltMinus, other).has_value());
        if (!answeredFirst) {
            session = openSession(first);
        }
        ASSERT_TRUE(waitForCreations(2));
        // The old session was gone before the new one, of the same handle, was asked for.
        EXPECT_EQ(sessions.closed, QStringList{session});
        const auto both = portal.creations.at(1);
        EXPECT_EQ(both.sessionToken, QStringLiteral("clipwren"));
        const QString captureId = idOf(both, QStringLiteral("LOGO+SHIFT+s"));
        const QString otherId = idOf(both, QStringLiteral("CTRL+ALT+minus"));
        EXPECT_EQ(both.ids(), (QStringList{captureId, otherId}));
        EXPECT_EQ(captureId, first.shortcuts.value(0).id);
        EXPECT_EQ(openSession(both), session);
        press(session, otherId);
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, waitLimitMs));
        EXPECT_EQ(heard, (QList<std::optional<HotKeyIdentity>>{other}));

        // Unregistering one of two leaves a session with the other alone.
        hotKeys->unregisterHotKey(*captureRef);
        ASSERT_TRUE(waitForCreations(3));
        EXPECT_EQ(sessions.closed, (QStringList{session, session}));
        EXPECT_EQ(portal.creations.at(2).ids(), QStringList{otherId});

        openSession(portal.creations.at(2));
        press(session, otherId);
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, waitLimitMs));
        finish(hotKeys);
    }
}

}  // namespace

#include "PortalGlobalHotKeysTest.moc"

/*
 * Checks that a message passed to ClipwrenApp::handleMessage either starts the capture it names or
 * leaves a single short warning. The fixture launches an AppDelegate on fake platform services, so
 * a test reads the outcome from the delegate's state and the fake capture tool. Warnings pass
 * through a process-wide Qt handler into one static list.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include "app/AppDelegate.h"
#include "app/ClipwrenApp.h"
#include "doubles/FakePlatform.h"
#include "services/SettingsStore.h"

namespace {

// Collects the warnings logged while it exists.
class WarningLog {
public:
    WarningLog() {
        lines().clear();
        previous_ = qInstallMessageHandler(&WarningLog::collect);
    }
    ~WarningLog() { qInstallMessageHandler(previous_); }
    // Static because Qt takes a plain function as its handler, which has no object to store into;
    // the constructor empties the list for each new log.
    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) {
            lines().append(text);
        }
    }

    QtMessageHandler previous_ = nullptr;
};

class ClipwrenAppMessageTest : public ::testing::Test {
protected:
    ClipwrenAppMessageTest() { delegate.applicationDidFinishLaunching(); }
    ~ClipwrenAppMessageTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared before the delegate that is built on it, so it is constructed first and destroyed
    // last.
    FakePlatform fakes;
    AppDelegate delegate{fakes.platform()};
};

TEST_F(ClipwrenAppMessageTest, AKnownMessageIsHandedToTheDelegate) {
    WarningLog warnings;

    ClipwrenApp::handleMessage(delegate, "capture window");

    EXPECT_EQ(delegate.captureService()->state().capturingMode(), CaptureMode::window);
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
}

TEST_F(ClipwrenAppMessageTest, AnUnknownMessageIsLoggedOnOneLineAndNeverActedOn) {
    delegate.settingsStore()->setHasCompletedOnboarding(true);
    // The explicit length 12 keeps the closing null byte, and the last entry is 65536 bytes, far
    // above the 400 characters a logged line must stay under.
    const QList<QByteArray> unknown{"capture bogus", "capture", "reopen extra",
                                    QByteArray("\x1b[2J\nreopen\0", 12), QByteArray(1 << 16, 'x')};

    for (const QByteArray& message : unknown) {
        WarningLog warnings;
        ClipwrenApp::handleMessage(delegate, message);

        ASSERT_EQ(warnings.lines().size(), 1) << message.toPercentEncoding().constData();
        const QString& line = warnings.lines().first();
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QChar(0x1b)))
            << line.toStdString();
        EXPECT_LT(line.size(), 400) << "the whole message was logged";
    }

    EXPECT_EQ(delegate.captureService()->state().kind(), CaptureState::Kind::idle);
    EXPECT_TRUE(fakes.captureTool.runs.isEmpty());
}

}  // namespace

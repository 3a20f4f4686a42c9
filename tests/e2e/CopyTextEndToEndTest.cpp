// Copy Text from the command line: `clipwren --capture screen --text` reads
// the text on the screen and leaves it on the clipboard, and keeps nothing of
// the picture.
#include <QDir>

#include "ClipboardReader.h"
#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

// The same constant is drawn into the picture and searched for in the clipboard text, so the
// recognised text has to hold it on one line with this exact case and spacing.
const QString sentence = QStringLiteral("Clipwren reads this sentence aloud");
const QString sentenceTitle = QStringLiteral("clipwren-e2e-sentence");

class CopyTextEndToEndTest : public ClipwrenDesktopTest {
protected:
    // A window showing `sentence` in large, plain letters, over the target window.
    bool showSentence() {
        // The picture lies directly under the test's root, outside the save folder, so it cannot
        // be mistaken for a saved capture later.
        const QString picture = home_.root() + QStringLiteral("/sentence.png");
        const VirtualDesktop::ToolResult drawn = desktop_.run(
            QStringLiteral("convert"),
            {QStringLiteral("-size"), QStringLiteral("1300x160"), QStringLiteral("xc:white"),
             QStringLiteral("-font"), QStringLiteral("DejaVu-Sans"), QStringLiteral("-pointsize"),
             QStringLiteral("56"), QStringLiteral("-fill"), QStringLiteral("black"),
             QStringLiteral("-annotate"), QStringLiteral("+40+100"), sentence, picture});
        // The failure is recorded here with its cause; returning false then makes the caller's
        // ASSERT_TRUE end the test before anything is captured.
        if (drawn.exitCode != 0) {
            ADD_FAILURE() << "convert could not draw the sentence";
            return false;
        }
        // The viewer has to stay open while the screen is captured, so its process is kept in a
        // member and ended in TearDown.
        sentenceWindow_ =
            desktop_.launch(QStringLiteral("display"),
                            {QStringLiteral("-title"), sentenceTitle, QStringLiteral("-geometry"),
                             QStringLiteral("+100+100"), picture},
                            desktop_.environment());
        // The anchors ask for the whole title, and visibleWindow answers only when exactly one
        // window matches, so a second viewer with this title would keep the wait from succeeding.
        return e2e::waitUntil([&] {
            return driver_.visibleWindow(QLatin1Char('^') + sentenceTitle + QLatin1Char('$'))
                .has_value();
        });
    }

    // Also runs when showSentence stopped early, in which case the pointer is still null. The
    // viewer is ended before the base class takes down its part.
    void TearDown() override {
        if (sentenceWindow_) {
            sentenceWindow_->kill();
            sentenceWindow_->waitForFinished(2000);
        }
        ClipwrenDesktopTest::TearDown();
    }

    std::unique_ptr<QProcess> sentenceWindow_;
};

TEST_F(CopyTextEndToEndTest, TextCaptureOfTheScreenPutsItsSentenceOnTheClipboard) {
    ASSERT_TRUE(showSentence()) << "the window with the sentence did not appear";

    // An exit code of 0 covers only this second launch; the text may reach the clipboard later,
    // hence the polling below.
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen"),
                                QStringLiteral("--text")}),
              0);

    const ClipboardReader clipboard(desktop_);
    QString text;
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
            // No answer counts as empty text, so polling goes on. The last answer stays in `text`
            // for the failure message.
            text = QString::fromUtf8(clipboard.read(QStringLiteral("UTF8_STRING")).value_or(""));
            return text.contains(sentence);
        },
        30s))
        << "the clipboard holds: " << text.toStdString()
        << "\nas: " << clipboard.targets().value_or(QStringList()).join(' ').toStdString();
    const auto targets = clipboard.targets().value_or(QStringList());
    EXPECT_FALSE(targets.contains(QStringLiteral("image/png"))) << targets.join(' ').toStdString();
    const QDir saveFolder(home_.home() + QStringLiteral("/Desktop/Clipwren"));
    // A folder that was never created also lists as empty, so the check holds whether or not the
    // app made it.
    EXPECT_TRUE(saveFolder.entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty())
        << "a text capture saves no picture";
    EXPECT_TRUE(captureFilesLeft().isEmpty()) << captureFilesLeft().join(' ').toStdString();
    EXPECT_TRUE(app_.isRunning()) << app_.describeState().toStdString();
}

}  // namespace

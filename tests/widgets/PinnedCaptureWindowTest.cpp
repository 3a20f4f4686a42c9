// A pinned capture: what it shows, and what the keys, the wheel, a drag and
// a double click do to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include "doubles/CaptureServiceHarness.h"
#include "views/pin/PinnedCaptureWindow.h"

namespace {

class PinnedCaptureWindowTest : public ::testing::Test {
protected:
    PinnedCaptureWindowTest() {
        QImage bitmap(QSize(300, 200), QImage::Format_RGB32);
        bitmap.fill(Qt::darkCyan);
        image = CapturedImage::fromImage(bitmap);
        h.service.pinCapture(CaptureResult(image, std::nullopt, QStringLiteral("Pinned"),
                                           QDateTime(QDate(2026, 12, 18), QTime(9, 0))));
        pin = h.service.pins().value(0);
    }
    ~PinnedCaptureWindowTest() override {
        delete pin.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool closedAndFreed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return pin.isNull() && h.service.pins().isEmpty();
    }

    void wheel(int notches, QPoint at) {
        const QPoint global = pin->mapToGlobal(at);
        QWheelEvent event(at, global, {}, {0, notches * QWheelEvent::DefaultDeltasPerStep},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pin, &event);
    }

    CaptureServiceHarness h;
    CapturedImagePointer image;
    QPointer<PinnedCaptureWindow> pin;
};

TEST_F(PinnedCaptureWindowTest, ShowsTheCaptureAtItsRealSize) {
    ASSERT_NE(pin, nullptr);
    const qreal ratio = pin->devicePixelRatioF();
    EXPECT_EQ(pin->size(), QSize(qRound(300 / ratio), qRound(200 / ratio)));
    EXPECT_DOUBLE_EQ(pin->zoom(), 1.0);
    EXPECT_EQ(pin->grab().toImage().pixelColor(pin->width() / 2, pin->height() / 2),
              QColor(Qt::darkCyan));
}

TEST_F(PinnedCaptureWindowTest, CtrlCPutsTheCaptureOnTheClipboard) {
    ASSERT_NE(pin, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));

    QTest::keyClick(pin, Qt::Key_C, Qt::ControlModifier);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("image/png"), image->encoded());
}

TEST_F(PinnedCaptureWindowTest, EscapeADoubleClickAndTheCloseControlEachCloseAndFreeIt) {
    const std::function<void(PinnedCaptureWindow*)> ways[] = {
        [](PinnedCaptureWindow* window) { QTest::keyClick(window, Qt::Key_Escape); },
        [](PinnedCaptureWindow* window) {
            QTest::mouseDClick(window, Qt::LeftButton, {}, window->rect().center());
        },
        [](PinnedCaptureWindow* window) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(window, &enter);
            QTest::mouseClick(window, Qt::LeftButton, {}, window->closeControlRect().center());
        },
    };
    for (const auto& closeIt : ways) {
        if (!pin) {
            h.service.pinCapture(CaptureResult(image, std::nullopt, QStringLiteral("Again"),
                                               QDateTime(QDate(2026, 12, 18), QTime(9, 1))));
            pin = h.service.pins().value(0);
        }
        ASSERT_NE(pin, nullptr);
        closeIt(pin);
        EXPECT_TRUE(closedAndFreed());
    }
}

TEST_F(PinnedCaptureWindowTest, TheWheelZoomsAroundThePointerWithinItsLimits) {
    ASSERT_NE(pin, nullptr);
    const QSize real = pin->size();
    const QPoint spot(40, 30);
    const QPoint spotOnScreen = pin->mapToGlobal(spot);

    wheel(10, spot);
    EXPECT_DOUBLE_EQ(pin->zoom(), 2.0);
    EXPECT_EQ(pin->size(), real * 2);
    EXPECT_EQ(pin->mapToGlobal(spot * 2), spotOnScreen);

    wheel(100, spot);
    EXPECT_DOUBLE_EQ(pin->zoom(), 4.0);
    wheel(-100, spot);
    EXPECT_DOUBLE_EQ(pin->zoom(), 0.1);
    EXPECT_FALSE(pin->size().isEmpty());
}

TEST_F(PinnedCaptureWindowTest, DraggingMovesThePinWithThePointer) {
    ASSERT_NE(pin, nullptr);
    const QPoint before = pin->pos();

    QTest::mousePress(pin, Qt::LeftButton, {}, QPoint(50, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(pin->mapToGlobal(QPoint(90, 20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pin, &move);
    QTest::mouseRelease(pin, Qt::LeftButton, {}, QPoint(50, 50));

    EXPECT_EQ(pin->pos(), before + QPoint(40, -30));
}

TEST_F(PinnedCaptureWindowTest, SeveralPinsStayOpenTogether) {
    h.service.pinCapture(CaptureResult(image, std::nullopt, QStringLiteral("Second"),
                                       QDateTime(QDate(2026, 12, 18), QTime(9, 2))));

    const QList<PinnedCaptureWindow*> pins = h.service.pins();
    ASSERT_EQ(pins.size(), 2);
    EXPECT_TRUE(pins.at(0)->isVisible());
    EXPECT_TRUE(pins.at(1)->isVisible());
    delete pins.at(1);
}

}  // namespace

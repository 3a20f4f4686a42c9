#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "support/MouseClicks.h"
#include "views/capture/PreviewActionButton.h"

namespace {

using MouseClicks::click;

// The button as it sits on the card: a child, drawn over whatever lies below.
struct HostedButton {
    explicit HostedButton(const QString& symbol)
        : button(new PreviewActionButton(symbol, QStringLiteral("Tip"), &host)) {
        QPalette palette = host.palette();
        palette.setColor(QPalette::WindowText, textColour);
        host.setPalette(palette);
    }

    // The button's own pixels, transparent where it draws nothing.
    QImage pixels() const {
        return button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // A text colour no default theme uses, so the symbol's colour can be told.
    static constexpr QRgb textColour = 0xff2050a0;
    QWidget host;
    PreviewActionButton* button;
};

// The most opaque pixel inside a rectangle of the image.
int maximumAlpha(const QImage& image, const QRect& area) {
    int alpha = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
        }
    }
    return alpha;
}

const char* const cardSymbols[] = {"eye", "square.and.arrow.down", "pencil", "trash", "xmark"};

}  // namespace

TEST(PreviewActionButtonTest, IsAFixedFortyPointSquareWithItsTip) {
    HostedButton hosted(QStringLiteral("eye"));
    EXPECT_EQ(hosted.button->size(), QSize(40, 40));
    hosted.button->resize(60, 60);
    EXPECT_EQ(hosted.button->size(), QSize(40, 40));
    EXPECT_EQ(hosted.button->toolTip(), QStringLiteral("Tip"));
    EXPECT_EQ(hosted.button->systemImage(), QStringLiteral("eye"));
    // The preview panel must not take the keyboard.
    EXPECT_EQ(hosted.button->focusPolicy(), Qt::NoFocus);
}

struct HitCase {
    const char* where;
    QPoint position;
    bool reacts;
};

const HitCase hitCases[] = {
    {"centre", {20, 20}, true},
    {"top edge, middle", {20, 0}, true},
    {"right edge, middle", {39, 20}, true},
    {"bottom edge, middle", {20, 39}, true},
    {"left edge, middle", {0, 20}, true},
    {"inside the circle near the corner", {7, 7}, true},
    {"top-left corner", {0, 0}, false},
    {"bottom-right corner", {39, 39}, false},
    {"just outside the circle", {5, 5}, false},
    {"outside the circle, top right", {34, 5}, false},
};

TEST(PreviewActionButtonTest, OnlyTheInscribedCircleReacts) {
    for (const HitCase& c : hitCases) {
        SCOPED_TRACE(c.where);
        HostedButton hosted(QStringLiteral("xmark"));
        int clicks = 0;
        QObject::connect(hosted.button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        click(hosted.button, c.position);
        EXPECT_EQ(clicks, c.reacts ? 1 : 0);
    }
}

class PreviewActionButtonSymbolTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PreviewActionButtonSymbolTest, DrawsTheSymbolCentredAndNothingElse) {
    HostedButton hosted{QLatin1String(GetParam())};
    const QImage image = hosted.pixels();
    ASSERT_EQ(image.size(), QSize(40, 40));

    // A 15-point symbol in the middle of the frame: the centre square holds it.
    EXPECT_GT(maximumAlpha(image, QRect(13, 13, 14, 14)), 200);
    // In the primary text colour.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200) {
                EXPECT_NEAR(pixel.red(), qRed(HostedButton::textColour), 3);
                EXPECT_NEAR(pixel.green(), qGreen(HostedButton::textColour), 3);
                EXPECT_NEAR(pixel.blue(), qBlue(HostedButton::textColour), 3);
            }
        }
    }
    // No bezel or background: the margin around it stays clear.
    EXPECT_EQ(maximumAlpha(image, QRect(0, 0, 40, 10)), 0);
    EXPECT_EQ(maximumAlpha(image, QRect(0, 30, 40, 10)), 0);
    EXPECT_EQ(maximumAlpha(image, QRect(0, 0, 10, 40)), 0);
    EXPECT_EQ(maximumAlpha(image, QRect(30, 0, 10, 40)), 0);
}

INSTANTIATE_TEST_SUITE_P(PreviewCard, PreviewActionButtonSymbolTest,
                         ::testing::ValuesIn(cardSymbols));

TEST(PreviewActionButtonTest, FadesItsSymbolWhileHeldDown) {
    HostedButton hosted(QStringLiteral("trash"));
    const int released = maximumAlpha(hosted.pixels(), QRect(0, 0, 40, 40));
    hosted.button->setDown(true);
    const int held = maximumAlpha(hosted.pixels(), QRect(0, 0, 40, 40));
    EXPECT_GT(held, 40);
    EXPECT_LT(held, released - 40);
}

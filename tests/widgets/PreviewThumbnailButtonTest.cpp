/*
 * Checks how a thumbnail button lays itself out, which part of it takes clicks, how it shortens
 * its name and what it paints. Each test builds a HostedThumbnail, whose host widget is never
 * shown; the painting tests render the button off screen through pixels() and sample single
 * pixels. Sample points are derived from thumbnailRect() or nameLabelRect(), both in the button's
 * own coordinates, so they move with the shadow margin. Colour checks use thresholds where
 * blending can shift a value, and exact values where nothing may be drawn.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "support/MouseClicks.h"
#include "views/capture/PreviewThumbnailButton.h"

namespace {

using MouseClicks::click;

// Safe to call while globals are being initialised, before a QApplication exists: QImage needs
// none, unlike QPixmap.
QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The button as it sits on the card: a child, drawn over whatever lies below.
struct HostedThumbnail {
    // The host owns the button as its Qt parent and deletes it. It must stay declared before the
    // button, because members are built in that order and the button's constructor is given its
    // address.
    HostedThumbnail(const QImage& image, const QString& name, bool translucent = true)
        : button(new PreviewThumbnailButton(image, name, translucent, &host)) {}

    // The button's own pixels, transparent where it draws nothing.
    QImage pixels() const {
        // ARGB32 keeps colours unmultiplied by alpha, so a faint red pixel still reads as red 255
        // with a low alpha. Tests index the image with widget coordinates, which match its pixels
        // at a device pixel ratio of 1.
        return button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    QWidget host;
    PreviewThumbnailButton* button;
};

// The slack lets slightly blended red pass. The alpha test rejects pixels that are red but mostly
// transparent.
bool isRed(QRgb pixel) {
    return qAlpha(pixel) > 240 && qRed(pixel) > 220 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
}

const QString shortName = QStringLiteral("Screenshot");
// Exactly twice the 290 by 180 frame, so it scales to fill the frame and leaves no empty bands.
const QImage redFrame = filled({580, 360}, Qt::red);

}  // namespace

TEST(PreviewThumbnailButtonTest, LeavesRoomForTheShadowAroundTheThumbnail) {
    HostedThumbnail hosted(redFrame, shortName);
    const int margin = PreviewThumbnailButton::shadowMargin;
    // Blur radius 10, offset 4 down.
    EXPECT_GE(margin, 14);
    // The button is larger than the picture it shows: with a margin of 14 the thumbnail starts at
    // (14, 14) and the whole widget is 318 by 208.
    EXPECT_EQ(hosted.button->thumbnailRect(), QRect(margin, margin, 290, 180));
    EXPECT_EQ(hosted.button->size(), QSize(290 + 2 * margin, 180 + 2 * margin));
    EXPECT_EQ(hosted.button->focusPolicy(), Qt::NoFocus);
}

struct HitCase {
    const char* where;
    QPoint offset;  // from the thumbnail's top-left corner
    bool reacts;
};

// The frame's last pixel is (289, 179). The diagonal points bracket the rounding: for a circular
// corner, (2, 2) falls outside once the radius passes about 6.8, and (6, 6) stays inside up to
// about 20.5. The margin points still lie within the widget, so they show that the hit area is
// smaller than its rectangle.
const HitCase hitCases[] = {
    {"centre", {145, 90}, true},
    {"left edge, middle", {0, 90}, true},
    {"bottom edge, middle", {145, 179}, true},
    {"inside the rounding", {6, 6}, true},
    {"on the name label", {20, 165}, true},
    {"corner of the frame", {0, 0}, false},
    {"bottom-right corner of the frame", {289, 179}, false},
    {"outside the rounding", {2, 2}, false},
    {"in the shadow's margin", {-5, 90}, false},
    {"in the shadow's margin below", {145, 183}, false},
};

TEST(PreviewThumbnailButtonTest, OnlyTheRoundedThumbnailReacts) {
    for (const HitCase& c : hitCases) {
        SCOPED_TRACE(c.where);
        // A new button for each case, so no pressed state or count carries over from the previous
        // click.
        HostedThumbnail hosted(redFrame, shortName);
        int clicks = 0;
        QObject::connect(hosted.button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        click(hosted.button, hosted.button->thumbnailRect().topLeft() + c.offset);
        EXPECT_EQ(clicks, c.reacts ? 1 : 0);
    }
}

TEST(PreviewThumbnailButtonTest, AShortNameIsShownWholeOnALabelThatHugsIt) {
    HostedThumbnail hosted(redFrame, shortName);
    const PreviewThumbnailButton& button = *hosted.button;
    EXPECT_EQ(button.shownName(), shortName);

    const QFontMetrics metrics = button.fontMetrics();
    const QRect label = button.nameLabelRect();
    // The padding adds 20 across and 10 down: a name 70 wide gives a label 90 wide.
    EXPECT_EQ(label.width(), metrics.horizontalAdvance(shortName) + 20);
    EXPECT_EQ(label.height(), metrics.height() + 10);
    // Its bottom-left corner 10 in from the thumbnail's.
    const QRect thumbnail = button.thumbnailRect();
    EXPECT_EQ(label.left(), thumbnail.left() + 10);
    // QRect::bottom() is the last row inside the rectangle. Both sides use it, so the difference
    // is exactly 10: with a margin of 14, 193 and 183.
    EXPECT_EQ(label.bottom(), thumbnail.bottom() - 10);
}

TEST(PreviewThumbnailButtonTest, ALongNameLosesItsMiddleToFitTheLabel) {
    const QString start = QStringLiteral("Screenshot 2024-05-01 at");
    const QString end = QStringLiteral("final copy (2)");
    // The run of 120 wide letters makes the name far too long for the label, whatever font the
    // test machine picks.
    const QString name = start + QString(120, QLatin1Char('w')) + end;
    HostedThumbnail hosted(redFrame, name);
    const PreviewThumbnailButton& button = *hosted.button;

    const QString shown = button.shownName();
    // Just the outer part of each end is checked, since the exact cut depends on the font's
    // widths.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Screenshot"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("copy (2)"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), name.size());

    const QRect label = button.nameLabelRect();
    // Whole characters are dropped, so the label may end a little short of 200; the lower bound
    // allows 20 for that.
    EXPECT_LE(label.width(), 200);
    // The room is used, not given away.
    EXPECT_GE(label.width(), 180);
    EXPECT_EQ(label.height(), button.fontMetrics().height() + 10);
    EXPECT_EQ(label.left(), button.thumbnailRect().left() + 10);
}

TEST(PreviewThumbnailButtonTest, ANameWithALineBreakStaysOnOneLine) {
    HostedThumbnail hosted(redFrame, QStringLiteral("Before\nafter"));
    EXPECT_EQ(hosted.button->shownName(), QStringLiteral("Before after"));
    EXPECT_EQ(hosted.button->nameLabelRect().height(), hosted.button->fontMetrics().height() + 10);
}

struct FitCase {
    const char* what;
    QSize imageSize;
    // A point inside the frame that the fitted image leaves empty, from the
    // thumbnail's top-left corner (the name label sits at the bottom left).
    QPoint emptyBand;
};

// Each image scales by the smaller of the two ratios. 640 by 200 shrinks by 290/640 to about 290
// by 91, leaving some 44 rows free above, so row 10 is empty. 200 by 640 shrinks by 180/640 to
// about 56 by 180, so the right band starts near column 173. 64 by 20 grows about 4.5 times to the
// first shape.
const FitCase fitCases[] = {
    {"a wide image leaves bands above and below", {640, 200}, {145, 10}},
    {"a tall image leaves bands left and right", {200, 640}, {270, 90}},
    {"a small wide image is enlarged but leaves its bands", {64, 20}, {145, 10}},
};

TEST(PreviewThumbnailButtonTest, FitsTheImageInTheFrameWithItsAspectRatio) {
    for (const FitCase& c : fitCases) {
        SCOPED_TRACE(c.what);
        HostedThumbnail hosted(filled(c.imageSize, Qt::red), shortName);
        const QImage image = hosted.pixels();
        const QPoint origin = hosted.button->thumbnailRect().topLeft();
        EXPECT_TRUE(isRed(image.pixel(origin + QPoint(145, 90))));
        // Exactly 0, so neither a backing colour nor the shadow may show through the band,
        // although this button is translucent.
        EXPECT_EQ(qAlpha(image.pixel(origin + c.emptyBand)), 0);
    }
}

TEST(PreviewThumbnailButtonTest, ClipsTheImageToTheRoundedFrame) {
    for (bool translucent : {true, false}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        HostedThumbnail hosted(redFrame, shortName, translucent);
        const QImage image = hosted.pixels();
        const QRect frame = hosted.button->thumbnailRect();
        // The image fills the frame up to its straight edges...
        EXPECT_TRUE(isRed(image.pixel(frame.center().x(), frame.top() + 2)));
        EXPECT_TRUE(isRed(image.pixel(frame.right() - 2, frame.center().y())));
        // ...but not its rounded corners.
        for (QPoint corner : {frame.topLeft(), frame.topRight(), frame.bottomRight()}) {
            EXPECT_FALSE(isRed(image.pixel(corner))) << corner.x() << "," << corner.y();
            // isRed also fails for a faint red pixel, so red is tested by itself to catch image
            // colour leaking into the corner at low alpha.
            EXPECT_LT(qRed(image.pixel(corner)), 40);
        }
    }
}

TEST(PreviewThumbnailButtonTest, OutlinesTheFrameWithAFaintLightStroke) {
    // On black, any brightness at the edge comes from the stroke. White at 10% would read about
    // 25, inside the accepted range of 11 to 59.
    HostedThumbnail hosted(filled({580, 360}, Qt::black), shortName);
    const QImage image = hosted.pixels();
    const QRect frame = hosted.button->thumbnailRect();
    const int edge = qGray(image.pixel(frame.right(), frame.center().y()));
    const int inside = qGray(image.pixel(frame.right() - 4, frame.center().y()));
    EXPECT_EQ(inside, 0);
    EXPECT_GT(edge, 10);
    // A faint line, not a white border.
    EXPECT_LT(edge, 60);
}

TEST(PreviewThumbnailButtonTest, CastsAShadowBelowOnlyWhenTranslucent) {
    for (bool translucent : {true, false}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        HostedThumbnail hosted(redFrame, shortName, translucent);
        const QImage image = hosted.pixels();
        const QRect frame = hosted.button->thumbnailRect();
        // Four rows past the frame is still inside the margin, which is at least 14. The
        // comparison further down samples the same distance above.
        const QRgb below = image.pixel(frame.center().x(), frame.bottom() + 4);
        if (translucent) {
            EXPECT_GT(qAlpha(below), 20);
            EXPECT_LT(qGray(below), 40);
            // Offset downwards: the shadow is deeper below than above.
            EXPECT_GT(qAlpha(below), qAlpha(image.pixel(frame.center().x(), frame.top() - 4)) + 10);
        } else {
            EXPECT_EQ(qAlpha(below), 0);
        }
    }
}

TEST(PreviewThumbnailButtonTest, TheNameLabelLiesOnGlassOverTheImage) {
    HostedThumbnail hosted(redFrame, shortName);
    const QImage image = hosted.pixels();
    // The two sample points sit on either side of the capsule's boundary and beside the text, so
    // no letter can be mistaken for the glass.
    const QRect label = hosted.button->nameLabelRect();
    // The glass veils the image inside the capsule, in its padding...
    EXPECT_FALSE(isRed(image.pixel(label.left() + 4, label.center().y())));
    // ...but not past the capsule's end.
    EXPECT_TRUE(isRed(image.pixel(label.right() + 3, label.center().y())));
}

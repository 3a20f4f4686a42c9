#pragma once

#include <QImage>
#include <QWidget>
#include <array>

#include "views/common/Palette.h"

class QVariantAnimation;

// The soft colour orbs behind the onboarding pages: three blurred circles
// that glide between two positions and back, eight seconds each way, while
// animating is on. It takes no mouse input, so it never blocks the pages, and
// no animation runs while it is off or hidden.
class OnboardingBackground : public QWidget {
    Q_OBJECT

public:
    // One orb: its colour and centre opacity, the radius at which it has
    // faded to clear, its square frame, its offsets from the centre of the
    // background (at rest and at the far end of its drift) and its blur.
    struct Orb {
        Palette::Colour colour;
        qreal centreOpacity;
        qreal endRadius;
        qreal frameSide;
        QPointF restingOffset;
        QPointF driftedOffset;
        qreal blurRadius;
    };

    // One way of the drift; the drift then reverses, for a period of twice this.
    static constexpr int driftMilliseconds = 8000;

    explicit OnboardingBackground(QWidget* parent = nullptr);

    void setAnimating(bool on);
    bool isAnimating() const { return animating_; }

    // How far the orbs are between their resting (0) and drifted (1) offsets.
    qreal drift() const { return drift_; }
    // Whether the drift animation is running now.
    bool isDrifting() const;

    static const std::array<Orb, 3>& orbs();
    // Where an orb's frame lies in the background for a drift.
    QRectF orbFrame(int orb, qreal drift) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setDrift(qreal drift);
    void runIfShown();
    const QImage& orbImage(int orb, qreal devicePixelRatio);

    bool animating_ = false;
    qreal drift_ = 0;
    // The drift as last drawn, rounded to half points: the orbs move slowly,
    // so most animation frames change nothing visible.
    qreal drawnDrift_ = -1;
    QVariantAnimation* animation_;
    std::array<QImage, 3> orbImages_;
    bool imagesDark_ = false;
};

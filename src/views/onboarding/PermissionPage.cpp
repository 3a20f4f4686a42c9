/*
 * Shows one permission either as a request or as a confirmation, switching in place. The content
 * source is asked for a fresh description at construction and after every permissionsChanged
 * signal; refresh() copies it into the widgets and compares the grant with the one shown last.
 * Only a change seen while the page is visible is animated. The buttons go through the stored
 * content, so they follow the latest refresh without being reconnected.
 */
#include "views/onboarding/PermissionPage.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "services/PermissionService.h"
#include "views/common/GlassButton.h"
#include "views/common/TextBlock.h"
#include "views/common/TextLine.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingGlow.h"
#include "views/onboarding/OnboardingPageLayout.h"
#include "views/onboarding/OnboardingText.h"
#include "views/onboarding/PermissionGrantedLabel.h"

namespace {

constexpr qreal glowOpacity = 0.12;

}  // namespace

// Members are initialised in the order the class declares them, so request_ has to stay declared
// before the description, buttons, hint and effect that take it as their parent.
PermissionPage::PermissionPage(PermissionService& permissionService, ContentSource content,
                               QWidget* parent)
    : QWidget(parent),
      source_(std::move(content)),
      icon_(new OnboardingGlow(glowDiameter, this)),
      title_(OnboardingText::title({})),
      grantedLabel_(new PermissionGrantedLabel(this)),
      request_(new QWidget(this)),
      description_(new TextBlock({}, Palette::TextLevel::secondary,
                                 OnboardingText::subtitleLineSpacing, request_)),
      requestButton_(new GlassButton({}, GlassButton::Style::prominent, {}, request_)),
      recheckButton_(
          new GlassButton(QStringLiteral("Check again"), GlassButton::Style::glass, {}, request_)),
      hint_(new TextBlock({}, Palette::TextLevel::tertiary, 0, request_)),
      requestOpacity_(new QGraphicsOpacityEffect(request_)),
      requestFade_(new QVariantAnimation(this)) {
    // The effect only works while the request fades in; drawn whole otherwise.
    requestOpacity_->setEnabled(false);
    // The widget takes ownership of the effect. Setting it on the container fades the text and
    // both buttons as one.
    request_->setGraphicsEffect(requestOpacity_);
    requestFade_->setStartValue(0.0);
    requestFade_->setEndValue(1.0);
    requestFade_->setDuration(requestFadeMilliseconds);
    requestFade_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(requestFade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { requestOpacity_->setOpacity(value.toReal()); });
    // This fires when the fade reaches its end, not when it is stopped early, which is why
    // hideEvent() switches the effect off itself.
    connect(requestFade_, &QAbstractAnimation::finished, this,
            [this] { requestOpacity_->setEnabled(false); });

    description_->setFont(Typography::systemFont(14));
    requestButton_->setSymbol(QStringLiteral("lock.open"));
    requestButton_->setFont(Typography::systemFont(13, QFont::Medium));
    requestButton_->setPadding(QMargins(12, 4, 12, 4));
    recheckButton_->setSymbol(QStringLiteral("arrow.clockwise"));
    recheckButton_->setFont(Typography::systemFont(12));
    hint_->setFont(Typography::systemFont(11));

    // The buttons run the actions of the content shown when they are pressed.
    connect(requestButton_, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so content without an action leaves the button
        // doing nothing.
        if (content_.action) {
            content_.action();
        }
    });
    connect(recheckButton_, &QAbstractButton::clicked, this, [this] {
        if (content_.refreshAction) {
            content_.refreshAction();
        }
    });

    // The layout's own spacing is zero because the gaps differ: 28 below the description, then 10
    // and 10.
    auto* request = new QVBoxLayout(request_);
    request->setContentsMargins(0, 0, 0, 0);
    request->setSpacing(0);
    request->addWidget(description_, 0, Qt::AlignHCenter);
    request->addSpacing(28);
    request->addWidget(requestButton_, 0, Qt::AlignHCenter);
    request->addSpacing(10);
    request->addWidget(recheckButton_, 0, Qt::AlignHCenter);
    request->addSpacing(10);
    request->addWidget(hint_, 0, Qt::AlignHCenter);

    auto* layout = new OnboardingPageLayout(this);
    layout->addRow(icon_, 24);
    layout->addRow(title_, 10);
    // The confirmation and the request are both in the layout for good; refresh() keeps exactly
    // one of them shown.
    layout->addRow(grantedLabel_);
    layout->addRow(request_);

    // Needs every widget above to exist. The page is not visible yet, so this first fill never
    // animates.
    refresh();
    connect(&permissionService, &PermissionService::permissionsChanged, this,
            &PermissionPage::refresh);
}

void PermissionPage::refresh() {
    // The source is called without a check, so the page must be built with a callable one.
    content_ = source_();
    const bool granted = content_.isGranted;
    // A grant turns the glow and symbol green, whatever colour the content names; the request
    // button keeps the content's own colour.
    const Palette::Colour accent = granted ? Palette::Colour::green : content_.color;
    icon_->setGlow(accent, glowOpacity);
    icon_->setSymbol(granted ? content_.grantedIcon : content_.icon, iconSize, accent);
    title_->setText(content_.title);
    description_->setText(content_.description);
    requestButton_->setText(content_.actionLabel);
    requestButton_->setAccessibleName(content_.actionLabel);
    requestButton_->setTint(content_.color);
    // Tells the layout that the size hint may have changed with the label.
    requestButton_->updateGeometry();
    hint_->setText(content_.hint);

    // Repeated signals with the same answer must not replay an animation: granted twice in a row
    // gives true, then false here. shownGranted_ starts as false, so a page built already granted
    // does count as changed, and the visibility test below is what keeps it still.
    const bool changed = granted != shownGranted_;
    shownGranted_ = granted;
    request_->setVisible(!granted);
    grantedLabel_->setVisible(granted);
    // The confirmation grows in when a grant arrives while the page is up;
    // a page built already granted simply shows it.
    if (changed && granted && isVisible()) {
        grantedLabel_->appear();
    }
    // A revoked permission brings the request back, fading in.
    if (changed && !granted && isVisible()) {
        fadeInRequest();
    }
}

// Stopping first lets a second revocation within the 250 ms restart the fade, as start() ignores a
// running animation. The opacity is zeroed before the effect is enabled so that the request is not
// painted whole for a moment.
void PermissionPage::fadeInRequest() {
    requestFade_->stop();
    requestOpacity_->setOpacity(0);
    requestOpacity_->setEnabled(true);
    requestFade_->start();
}

bool PermissionPage::isFadingIn() const {
    return requestFade_->state() == QAbstractAnimation::Running;
}

void PermissionPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing to see: no frames, and the request whole when it shows again.
    requestFade_->stop();
    // A fade stopped halfway sends no finished signal; left enabled, the effect would keep the
    // request half transparent.
    requestOpacity_->setEnabled(false);
}

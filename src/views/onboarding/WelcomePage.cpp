#include "views/onboarding/WelcomePage.h"

#include <QApplication>
#include <QIcon>
#include <QVBoxLayout>

#include "views/common/TextLine.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingFeatureRow.h"
#include "views/onboarding/OnboardingGlow.h"
#include "views/onboarding/OnboardingPageLayout.h"
#include "views/onboarding/OnboardingText.h"

namespace {

// The icon the desktop shows for the running program; ours when none is set.
QIcon applicationIcon() {
    const QIcon icon = QApplication::windowIcon();
    return icon.isNull() ? QIcon(QStringLiteral(":/clipwren/clipwren.svg")) : icon;
}

QWidget* featureList(QWidget* parent) {
    auto* list = new QWidget(parent);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new OnboardingFeatureRow(QStringLiteral("bolt.fill"), Palette::Colour::yellow,
                                               QStringLiteral("Lightning-fast capture"), list));
    layout->addWidget(new OnboardingFeatureRow(QStringLiteral("doc.on.clipboard.fill"),
                                               Palette::Colour::green,
                                               QStringLiteral("Clipboard-first workflow"), list));
    layout->addWidget(new OnboardingFeatureRow(QStringLiteral("sparkles"), Palette::Colour::blue,
                                               QStringLiteral("Beautiful native experience"),
                                               list));
    return list;
}

}  // namespace

WelcomePage::WelcomePage(QWidget* parent)
    : QWidget(parent), icon_(new OnboardingGlow(glowDiameter, this)) {
    icon_->setGlow(Palette::Colour::blue, 0.18, 8);
    icon_->setImage(applicationIcon(), iconSide, 20);
    icon_->setShadow(OnboardingGlow::Shadow{{}, 0.35, 16, QPointF(0, 8)});

    auto* tagline = new TextLine(QStringLiteral("The premium screenshot experience for Linux"),
                                 Palette::TextLevel::secondary, this);
    tagline->setFont(Typography::systemFont(15));

    auto* layout = new OnboardingPageLayout(this);
    layout->addRow(icon_, 28);
    layout->addRow(OnboardingText::title(QStringLiteral("Welcome to Clipwren"),
                                         OnboardingText::largeTitlePixelSize),
                   6);
    layout->addRow(tagline, 36);
    layout->addPaddedRow(featureList(this), 80);
}

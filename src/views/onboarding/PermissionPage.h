#pragma once

#include <QWidget>
#include <functional>

#include "views/onboarding/PermissionPageContent.h"

class GlassButton;
class QGraphicsOpacityEffect;
class QVariantAnimation;
class OnboardingGlow;
class PermissionGrantedLabel;
class PermissionService;
class TextBlock;
class TextLine;

// An onboarding page that asks for one permission: its icon on a glow and
// its title, then either the request (why, "Grant Access", "Check again" and
// a hint) or the green confirmation. It rebuilds its content from the
// permission service on every change the service reports, so a grant seen by
// any check switches the page by itself.
class PermissionPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int glowDiameter = 100;
    static constexpr int iconSize = 42;
    static constexpr int requestFadeMilliseconds = 250;

    using ContentSource = std::function<PermissionPageContent()>;

    PermissionPage(PermissionService& permissionService, ContentSource content,
                   QWidget* parent = nullptr);

    // What the page shows now.
    const PermissionPageContent& content() const { return content_; }

    OnboardingGlow* icon() const { return icon_; }
    TextLine* title() const { return title_; }
    PermissionGrantedLabel* grantedLabel() const { return grantedLabel_; }
    TextBlock* description() const { return description_; }
    GlassButton* requestButton() const { return requestButton_; }
    GlassButton* recheckButton() const { return recheckButton_; }
    TextBlock* hint() const { return hint_; }
    // Whether the request is fading in now.
    bool isFadingIn() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void fadeInRequest();

    ContentSource source_;
    PermissionPageContent content_;
    bool shownGranted_ = false;

    OnboardingGlow* icon_;
    TextLine* title_;
    PermissionGrantedLabel* grantedLabel_;
    QWidget* request_;
    TextBlock* description_;
    GlassButton* requestButton_;
    GlassButton* recheckButton_;
    TextBlock* hint_;
    QGraphicsOpacityEffect* requestOpacity_;
    QVariantAnimation* requestFade_;
};

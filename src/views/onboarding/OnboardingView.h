#pragma once

#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>

#include "views/common/GlassPainter.h"
#include "views/common/GlassSurface.h"
#include "views/common/Spring.h"

class Dialogs;
class OnboardingBackground;
class OnboardingPageDots;
class PermissionService;
class Preferences;
class QPushButton;
class QToolButton;
class Scheduler;
class SettingsStore;

// The first-launch walk through the program: eight pages in a glass frame with
// a close button, page dots and Back / Continue. Owns the page shown (kept in
// the preferences so a restart resumes there), the permission polling of the
// two permission pages, and the record that onboarding is complete.
class OnboardingView : public QWidget, public GlassSurface {
    Q_OBJECT

public:
    // The edge the next page slides in from.
    enum class Edge { top, leading, bottom, trailing };

    struct Facilities {
        Preferences& preferences;
        Dialogs& dialogs;
        Scheduler& scheduler;
    };

    static constexpr int totalPages = 8;
    static constexpr int contentWidth = 640;
    static constexpr int contentHeight = 500;
    static constexpr std::chrono::milliseconds pollingInterval{1500};
    static inline const QString onboardingPageKey = QStringLiteral("onboardingPage");

    OnboardingView(SettingsStore& settingsStore, PermissionService& permissionService,
                   std::function<void()> onComplete, Facilities facilities, bool translucent,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    int currentPage() const { return currentPage_; }
    Edge slideDirection() const { return slideDirection_; }
    bool animateOrbs() const { return animateOrbs_; }
    bool isPermissionPolling() const { return permissionTimer_ != nullptr; }

    // Next page, or completion on the last one.
    void goForward();
    void goBack();
    // Records completion (forgetting the page) and runs the completion callback.
    void completeOnboarding();
    // Asks for a save folder; a chosen one also turns clipboard-only off.
    void chooseSaveFolder();

    // The frame's parts, for the window that hosts the view and for tests.
    QWidget* pageWidget() const { return page_; }
    QWidget* outgoingPageWidget() const { return outgoingPage_; }
    QWidget* pageContainer() const { return pageContainer_; }
    QToolButton* closeButton() const { return closeButton_; }
    QPushButton* backButton() const { return backButton_; }
    QPushButton* forwardButton() const { return forwardButton_; }
    OnboardingPageDots* pageDots() const { return dots_; }
    OnboardingBackground* background() const { return background_; }
    // The running page transition, driven by the spring; nothing between pages.
    QVariantAnimation* pageTransition() const { return transition_; }
    // The rounded glass that fills the view.
    QPainterPath glassShape() const override { return shape(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildFrame();
    void setCurrentPage(int page, bool animated);
    // Runs after every change of the page: remembers it and polls on the
    // permission pages only.
    void pageChanged();
    void startPermissionPolling();
    void stopPermissionPolling();
    void schedulePollingTick(QObject* timer);
    void showPage(bool animated);
    void placeTransition(qreal progress);
    void finishTransition();
    void updateNavigation();
    QPainterPath shape() const;

    SettingsStore& settingsStore_;
    PermissionService& permissionService_;
    std::function<void()> onComplete_;
    Facilities facilities_;
    int currentPage_ = 0;
    Edge slideDirection_ = Edge::trailing;
    bool animateOrbs_ = false;
    // Present while polling runs; its deletion cancels the pending tick.
    std::unique_ptr<QObject> permissionTimer_;
    bool appeared_ = false;
    bool completed_ = false;

    bool translucent_;
    GlassPainter glass_;
    Spring spring_{0.45, 0.88};
    OnboardingBackground* background_ = nullptr;
    QWidget* pageContainer_ = nullptr;
    QPointer<QWidget> page_;
    QPointer<QWidget> outgoingPage_;
    QPointer<QVariantAnimation> transition_;
    QToolButton* closeButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* forwardButton_ = nullptr;
    OnboardingPageDots* dots_ = nullptr;
};

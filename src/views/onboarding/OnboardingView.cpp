/*
 * Runs the onboarding as a frame with a close button, page dots and Back and Forward buttons
 * around a container that holds the current page. Navigation goes through setCurrentPage, which
 * swaps the page, updates the controls, stores the page number and starts or stops permission
 * polling. Pages are built when needed and deleted when left, so at most two exist, and two only
 * while one slides out and the other in. Showing and hiding the view resumes and pauses the
 * polling and the background's animation. Finishing and closing both end in completeOnboarding,
 * which acts once.
 */
#include "views/onboarding/OnboardingView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/Dialogs.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "services/PermissionService.h"
#include "services/SettingsStore.h"
#include "views/common/Palette.h"
#include "views/common/SymbolImages.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingBackground.h"
#include "views/onboarding/OnboardingPageDots.h"
#include "views/onboarding/OnboardingPages.h"

namespace {

constexpr qreal cornerRadius = 24;
// The close button's style sheet rounds its corners by 13px, half of this, which makes it a
// circle; change the two together.
constexpr int closeButtonSize = 26;

// The screen recording and accessibility pages, by their index in makeOnboardingPage.
bool pollsPermissions(int page) {
    return page == 1 || page == 2;
}

QString rgba(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF());
}

// Where a page sits when it is entirely off towards the edge.
QPoint offsetTowards(OnboardingView::Edge edge, const QSize& size) {
    // For a page of 600 by 400, trailing gives (600, 0) and top gives (0, -400).
    switch (edge) {
        case OnboardingView::Edge::top:
            return {0, -size.height()};
        case OnboardingView::Edge::leading:
            return {-size.width(), 0};
        case OnboardingView::Edge::bottom:
            return {0, size.height()};
        case OnboardingView::Edge::trailing:
            break;
    }
    return {size.width(), 0};
}

void setPageOpacity(QWidget* page, qreal opacity) {
    // The effect is made on first use and reused for the following frames. The page owns it, and
    // finishTransition removes it.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(page);
        page->setGraphicsEffect(effect);
    }
    // Clamped because the spring's value is passed in as it comes and need not stay between 0 and
    // 1.
    effect->setOpacity(std::clamp(opacity, qreal(0), qreal(1)));
}

}  // namespace

OnboardingView::OnboardingView(SettingsStore& settingsStore, PermissionService& permissionService,
                               std::function<void()> onComplete, Facilities facilities,
                               bool translucent, QWidget* parent)
    : QWidget(parent),
      settingsStore_(settingsStore),
      permissionService_(permissionService),
      onComplete_(std::move(onComplete)),
      facilities_(facilities),
      translucent_(translucent),
      glass_(translucent) {
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setAccessibleName(QStringLiteral("Onboarding"));
    // Return and Escape come here from whatever control has the focus.
    setFocusPolicy(Qt::StrongFocus);
    // The frame comes first, since showPage needs the container and updateNavigation the buttons
    // and dots. Calling these two instead of setCurrentPage keeps page 0 from overwriting the
    // stored page before showEvent has read it.
    buildFrame();
    showPage(false);
    updateNavigation();
}

OnboardingView::~OnboardingView() {
    stopPermissionPolling();
}

void OnboardingView::buildFrame() {
    // The background is in no layout, so resizeEvent has to keep its size in step with the view.
    background_ = new OnboardingBackground(this);
    background_->setGeometry(rect());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QPalette colours = palette();
    const QColor primary = Palette::text(Palette::TextLevel::primary, colours);
    QColor buttonFill = primary;
    buttonFill.setAlphaF(0.08);
    QColor edge = primary;
    edge.setAlphaF(0.12);

    auto* topBar = new QHBoxLayout;
    topBar->setContentsMargins(0, 14, 16, 0);
    topBar->addStretch(1);
    closeButton_ = new QToolButton(this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setAccessibleName(QStringLiteral("Close"));
    closeButton_->setFixedSize(closeButtonSize, closeButtonSize);
    closeButton_->setIcon(QIcon(SymbolImages::pixmap(
        QStringLiteral("xmark"), 11, Palette::text(Palette::TextLevel::secondary, colours),
        devicePixelRatioF())));
    closeButton_->setIconSize(QSize(11, 11));
    // Without focus the button cannot be reached with Tab, so the keyboard does not end the
    // onboarding through it.
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 13px; }")
            .arg(rgba(buttonFill), rgba(edge)));
    connect(closeButton_, &QToolButton::clicked, this, &OnboardingView::completeOnboarding);
    topBar->addWidget(closeButton_);
    column->addLayout(topBar);

    pageContainer_ = new QWidget(this);
    pageContainer_->setObjectName(QStringLiteral("pageContainer"));
    // The container has no layout; eventFilter fits the page to it when it is resized.
    pageContainer_->installEventFilter(this);
    column->addWidget(pageContainer_, 1);

    auto* navigation = new QHBoxLayout;
    navigation->setContentsMargins(32, 0, 32, 26);
    navigation->setSpacing(14);
    dots_ = new OnboardingPageDots(totalPages, this);
    navigation->addWidget(dots_, 0, Qt::AlignVCenter);
    navigation->addStretch(1);

    backButton_ = new QPushButton(QStringLiteral("Back"), this);
    backButton_->setObjectName(QStringLiteral("backButton"));
    backButton_->setFont(Typography::systemFont(13, QFont::Medium));
    backButton_->setCursor(Qt::PointingHandCursor);
    backButton_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 13px; padding: 4px 14px; }"
                       "QPushButton:pressed { background: %3; }")
            .arg(rgba(primary), rgba(buttonFill), rgba(edge)));
    connect(backButton_, &QPushButton::clicked, this, &OnboardingView::goBack);
    navigation->addWidget(backButton_);

    forwardButton_ = new QPushButton(this);
    forwardButton_->setObjectName(QStringLiteral("forwardButton"));
    forwardButton_->setFont(Typography::systemFont(13, QFont::DemiBold));
    forwardButton_->setCursor(Qt::PointingHandCursor);
    // The view's default button: Return presses it wherever the focus is.
    forwardButton_->setDefault(true);
    const QColor blue = Palette::colour(Palette::Colour::blue, colours);
    forwardButton_->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                       "border-radius: 13px; padding: 4px 16px; min-height: 18px; }"
                       "QPushButton:pressed { background: %2; }")
            .arg(rgba(blue), rgba(blue.darker(115))));
    connect(forwardButton_, &QPushButton::clicked, this, &OnboardingView::goForward);
    navigation->addWidget(forwardButton_);
    column->addLayout(navigation);

    background_->lower();
}

void OnboardingView::goForward() {
    if (currentPage_ + 1 == totalPages) {
        completeOnboarding();
        return;
    }
    // Set before the page changes, because showPage places the first frame of the slide at once.
    slideDirection_ = Edge::trailing;
    setCurrentPage(currentPage_ + 1, true);
}

void OnboardingView::goBack() {
    if (currentPage_ <= 0) {
        return;
    }
    slideDirection_ = Edge::leading;
    setCurrentPage(currentPage_ - 1, true);
}

void OnboardingView::completeOnboarding() {
    if (completed_) {
        // A second click while the window fades out.
        return;
    }
    // Set before anything else, so a repeated call, even one made from within onComplete_, returns
    // at the check above.
    completed_ = true;
    // With the stored page gone, a later onboarding starts at the first page.
    facilities_.preferences.remove(onboardingPageKey);
    settingsStore_.setHasCompletedOnboarding(true);
    stopPermissionPolling();
    // Called last, when the settings are written and polling has stopped.
    if (onComplete_) {
        onComplete_();
    }
}

void OnboardingView::chooseSaveFolder() {
    Dialogs::OpenPanelRequest request;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.canCreateDirectories = true;
    request.prompt = QStringLiteral("Choose");
    const std::optional<QString> folder = facilities_.dialogs.runOpenPanel(request);
    // Without a folder, both settings stay as they were.
    if (!folder || folder->isEmpty()) {
        return;
    }
    settingsStore_.setSaveFolderURL(QUrl::fromLocalFile(*folder));
    // Choosing a folder means saving files again.
    settingsStore_.setClipboardOnly(false);
}

// The page is not checked against the range here: goForward, goBack and showEvent each make sure
// of it before calling.
void OnboardingView::setCurrentPage(int page, bool animated) {
    currentPage_ = page;
    showPage(animated);
    updateNavigation();
    pageChanged();
}

void OnboardingView::pageChanged() {
    facilities_.preferences.setText(onboardingPageKey, QString::number(currentPage_));
    if (pollsPermissions(currentPage_)) {
        startPermissionPolling();
    } else {
        stopPermissionPolling();
    }
}

void OnboardingView::startPermissionPolling() {
    // Ends any earlier chain of ticks first, so that two never run side by side.
    stopPermissionPolling();
    permissionTimer_ = std::make_unique<QObject>();
    schedulePollingTick(permissionTimer_.get());
}

void OnboardingView::stopPermissionPolling() {
    // Dropping the timer object cancels its pending tick.
    permissionTimer_.reset();
}

// Each tick arms the next with the same timer object, so the chain lasts until
// stopPermissionPolling destroys that object. The check itself is posted with the view as its
// context instead of the timer.
void OnboardingView::schedulePollingTick(QObject* timer) {
    facilities_.scheduler.runAfter(pollingInterval, timer, [this, timer] {
        facilities_.scheduler.post(this, [this] { permissionService_.checkAllPermissions(); });
        schedulePollingTick(timer);
    });
}

void OnboardingView::showPage(bool animated) {
    // A quick second click arrives while pages still slide. Settling that transition first removes
    // the older page and frees outgoingPage_ for the one now leaving.
    finishTransition();
    const OnboardingPageContext context{settingsStore_, permissionService_,
                                        [this] { chooseSaveFolder(); }};
    // A page is new each time it is shown, so whatever it must remember has to live outside it, as
    // in the settings store.
    QWidget* incoming = makeOnboardingPage(currentPage_, context, pageContainer_);
    incoming->setGeometry(pageContainer_->rect());
    incoming->show();

    if (!animated || page_.isNull()) {
        delete page_.data();
        page_ = incoming;
        return;
    }
    outgoingPage_ = page_;
    page_ = incoming;
    auto* transition = new QVariantAnimation(this);
    transition->setStartValue(0.0);
    transition->setEndValue(1.0);
    // Linear in time: the spring gives the motion its shape.
    transition->setDuration(int(spring_.settlingDuration().count()));
    connect(transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        placeTransition(spring_.valueAtFraction(value.toReal()));
    });
    connect(transition, &QVariantAnimation::finished, this, &OnboardingView::finishTransition);
    transition_ = transition;
    // Moves the new page to its starting place now; otherwise it could be painted once at its
    // final position.
    placeTransition(0);
    transition->start();
}

// With a container 600 wide, the trailing edge and a progress of 0.25, the new page is at x = 450
// with opacity 0.25 and the old one at x = -150 with opacity 0.75.
void OnboardingView::placeTransition(qreal progress) {
    const QPoint offset = offsetTowards(slideDirection_, pageContainer_->size());
    if (page_) {
        page_->move(offset * (1 - progress));
        setPageOpacity(page_, progress);
    }
    if (outgoingPage_) {
        outgoingPage_->move(-offset * progress);
        setPageOpacity(outgoingPage_, 1 - progress);
    }
}

// Brings the view to rest on the current page. It runs when the animation ends and at the start of
// showPage, and does no harm when nothing is moving.
void OnboardingView::finishTransition() {
    if (QVariantAnimation* transition = transition_.data()) {
        // Forgotten and disconnected before it is stopped, so nothing it emits while stopping
        // comes back here. It is deleted later because this may be running inside its own finished
        // signal.
        transition_ = nullptr;
        transition->disconnect(this);
        transition->stop();
        transition->deleteLater();
    }
    delete outgoingPage_.data();
    outgoingPage_ = nullptr;
    if (page_) {
        // eventFilter leaves resizes during a slide alone, so the page takes its proper size here.
        page_->setGeometry(pageContainer_->rect());
        page_->setGraphicsEffect(nullptr);
    }
}

// Back is hidden on the first page, and the forward button changes its text on the last.
void OnboardingView::updateNavigation() {
    backButton_->setVisible(currentPage_ >= 1);
    forwardButton_->setText(currentPage_ + 1 == totalPages ? QStringLiteral("Start Capturing")
                                                           : QStringLiteral("Continue"));
    dots_->setCurrentPage(currentPage_);
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    permissionService_.checkAllPermissions();
    if (!appeared_) {
        appeared_ = true;
        bool readable = false;
        // A missing or unreadable value leaves readable false and the view on page 0. A stored "3"
        // reopens page 3, while 0 needs nothing, being shown already, and numbers from totalPages
        // up are ignored.
        const int saved =
            facilities_.preferences.text(onboardingPageKey).value_or(QString()).toInt(&readable);
        if (readable && saved > 0 && saved < totalPages) {
            setCurrentPage(saved, false);
        }
    } else if (pollsPermissions(currentPage_)) {
        // Back on screen after being hidden (minimised): poll again.
        startPermissionPolling();
    }
    animateOrbs_ = true;
    background_->setAnimating(true);
    if (!translucent_) {
        GlassPainter::clipWindowTo(*this, shape());
    }
    if (!forwardButton_->hasFocus()) {
        forwardButton_->setFocus();
    }
}

void OnboardingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden view does not poll; showEvent takes it up again if the page calls for it.
    stopPermissionPolling();
    animateOrbs_ = false;
    background_->setAnimating(false);
}

// The one outline used both for painting the glass and for clipping the window, so the two agree.
QPainterPath OnboardingView::shape() const {
    return GlassPainter::roundedRect(QRectF(rect()), cornerRadius);
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    glass_.paint(painter, shape(), palette());
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    if (!translucent_) {
        // Without a compositor the corners cannot be clear: cut them away.
        GlassPainter::clipWindowTo(*this, shape());
    }
}

bool OnboardingView::eventFilter(QObject* watched, QEvent* event) {
    // While a transition runs, placeTransition controls where the pages are, and setting the
    // geometry here would make the new page jump to its end.
    if (watched == pageContainer_ && event->type() == QEvent::Resize && !transition_) {
        if (page_) {
            page_->setGeometry(pageContainer_->rect());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keys the focused control does not accept travel up to here. Return and Enter act like the
// forward button, so on the last page they finish the onboarding.
void OnboardingView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            goForward();
            event->accept();
            return;
        case Qt::Key_Escape:
            // Closing counts as finishing: it must not happen by a stray key.
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void OnboardingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The whole background moves the window; the window manager does it.
        if (QWindow* handle = window()->windowHandle()) {
            handle->startSystemMove();
        }
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

/*
 * A frameless top-level window that holds one content view and tells the desktop, through
 * PanelWindowHints, its window type, its margins around the glass and the region to blur. Style
 * and translucency are settled in the constructor, while level, type and content can change later.
 * makeKeyAndOrderFront() sends the hints before showing the panel, and a resize while visible
 * sends them again.
 */
#include "app/FloatingPanel.h"

#include <QLayout>
#include <QVBoxLayout>

#include "views/common/GlassPainter.h"
#include "views/common/GlassSurface.h"

FloatingPanel::FloatingPanel(const QRect& contentRect, Style style, PanelWindowHints& hints,
                             const QString& title)
    : QWidget(nullptr),
      style_(style),
      windowType_(style == Style::nonActivating ? PanelWindowHints::WindowType::utility
                                                : PanelWindowHints::WindowType::normal),
      hints_(hints) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    if (style == Style::nonActivating) {
        flags |= Qt::Tool | Qt::WindowDoesNotAcceptFocus;
        setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        flags |= Qt::Window;
    }
    setWindowFlags(flags);
    setWindowTitle(title);

    // Asked once, since the attribute has to be set before the native window exists; a compositor
    // that starts later does not change this panel.
    translucent_ = hints_.compositorActive();
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    setGeometry(contentRect);
    setFixedSize(contentRect.size());
}

void FloatingPanel::setLevel(int level) {
    level_ = level;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, level > normalLevel);
    if (wasVisible) {
        // Changing window flags hides a window; bring it back where it was.
        show();
    }
    if (level == normalLevel && isVisible()) {
        lower();
    }
}

// Only stored: it reaches the desktop with the next applyCompositorHints().
void FloatingPanel::setWindowType(PanelWindowHints::WindowType type) {
    windowType_ = type;
}

// glass_ points into the content view, so it is cleared before that view goes. deleteLater()
// allows the call to come from the old view's own code.
void FloatingPanel::setContentView(QWidget* view) {
    glass_ = nullptr;
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
        content_ = view;
        glass_ = dynamic_cast<GlassSurface*>(view);
    }
}

std::optional<QMargins> FloatingPanel::frameExtents() const {
    if (!translucent_ || glass_ == nullptr || !content_) {
        return std::nullopt;
    }
    const QRect glass = glassRegion().boundingRect();
    if (glass.isEmpty()) {
        return std::nullopt;
    }
    // QRect::right() is the last pixel inside, hence the extra 1: in a panel 400 wide with glass
    // from 20 to 379, the right margin is 400 - 1 - 379 = 20.
    return QMargins(glass.left(), glass.top(), width() - 1 - glass.right(),
                    height() - 1 - glass.bottom());
}

QRegion FloatingPanel::glassRegion() const {
    if (glass_ == nullptr || !content_) {
        return {};
    }
    const QPainterPath shape = glass_->glassShape().translated(content_->mapTo(this, QPoint(0, 0)));
    // Clipping to the panel keeps the margins in frameExtents() from going negative.
    return GlassPainter::windowRegion(shape) & rect();
}

void FloatingPanel::applyCompositorHints() {
    // The content's place is known once the layout has run; a hidden panel's
    // layout runs only when asked.
    if (layout() != nullptr) {
        layout()->activate();
    }
    hints_.setWindowType(*this, windowType_);
    const std::optional<QMargins> extents = frameExtents();
    hints_.setFrameExtents(*this, extents);
    // Only glass that lets the desktop show through gains from a blur.
    const bool blur = extents.has_value() && hints_.blurBehindAvailable();
    hints_.setBlurBehindRegion(*this, blur ? glassRegion() : QRegion());
}

void FloatingPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A hidden panel gets its hints when it is next shown.
    if (isVisible()) {
        applyCompositorHints();
    }
}

void FloatingPanel::makeKeyAndOrderFront() {
    if (style_ == Style::nonActivating) {
        // The window manager reads these before the window is mapped.
        hints_.prepareFloatingPanel(*this, keys_);
    }
    applyCompositorHints();
    show();
    hints_.panelShown(*this);
    raise();
    if (style_ != Style::nonActivating) {
        activateWindow();
    }
}

void FloatingPanel::orderOut() {
    hide();
}

// Both deletions wait for the event loop, so a callback running inside the panel or its view can
// finish first.
void FloatingPanel::takeDown() {
    orderOut();
    setContentView(nullptr);
    deleteLater();
}

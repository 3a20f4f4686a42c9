#include "app/FloatingPanel.h"

#include <QVBoxLayout>

#include "platform/PanelWindowHints.h"

FloatingPanel::FloatingPanel(const QRect& contentRect, Style style, PanelWindowHints& hints,
                             const QString& title)
    : QWidget(nullptr), style_(style), hints_(hints) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    if (style == Style::nonActivating) {
        flags |= Qt::Tool | Qt::WindowDoesNotAcceptFocus;
        setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        flags |= Qt::Window;
    }
    setWindowFlags(flags);
    setWindowTitle(title);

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

void FloatingPanel::setContentView(QWidget* view) {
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
    }
}

void FloatingPanel::makeKeyAndOrderFront() {
    if (style_ == Style::nonActivating) {
        // The window manager reads these before the window is mapped.
        hints_.prepareFloatingPanel(*this);
    }
    show();
    raise();
    if (style_ != Style::nonActivating) {
        activateWindow();
    }
}

void FloatingPanel::orderOut() {
    hide();
}

void FloatingPanel::takeDown() {
    orderOut();
    setContentView(nullptr);
    deleteLater();
}

/*
 * Wraps the program's top-level widgets as windows with levels and picks the one to bring forward.
 * Each call to windows() builds new wrappers that hold only a weak pointer, so level and
 * visibility are read from the widget at the time of asking. Activation goes through the same
 * filtered widgets and compares them by the same level rule.
 */
#include "app/QtApplicationWindows.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "app/FloatingPanel.h"

namespace {

// isWindow() is true for menus and tooltips as well, so the window type has to sort them out.
bool isOrdinaryWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
           type != Qt::SplashScreen;
}

// Holds the widget weakly: a window closed while the program waits for a
// prompt answers as invisible and ignores what it is told.
class WidgetWindow final : public ApplicationWindow {
public:
    explicit WidgetWindow(QWidget* widget) : widget_(widget) {}

    bool isVisible() const override { return widget_ && widget_->isVisible(); }
    int level() const override {
        if (!widget_) {
            return FloatingPanel::normalLevel;
        }
        if (auto* panel = qobject_cast<FloatingPanel*>(widget_.data())) {
            return panel->level();
        }
        return widget_->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
                   ? FloatingPanel::floatingLevel
                   : FloatingPanel::normalLevel;
    }
    void setLevel(int level) override {
        if (!widget_) {
            return;
        }
        if (auto* panel = qobject_cast<FloatingPanel*>(widget_.data())) {
            panel->setLevel(level);
            return;
        }
        // A plain widget knows only two levels: set to 25 it stays on top and reads back as 3, set
        // to 0 it reads back as 0.
        const bool onTop = level > FloatingPanel::normalLevel;
        // A flag that already matches is left alone, which spares a visible window being hidden
        // and shown again.
        if (widget_->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) {
            return;
        }
        // Must be read before setWindowFlag(), after which isVisible() would be false.
        const bool wasVisible = widget_->isVisible();
        widget_->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (wasVisible) {
            // Changing window flags hides a window.
            widget_->show();
        }
    }
    void orderBack() override {
        if (widget_) {
            widget_->lower();
        }
    }

private:
    QPointer<QWidget> widget_;
};

}  // namespace

QList<std::shared_ptr<ApplicationWindow>> QtApplicationWindows::windows() const {
    QList<std::shared_ptr<ApplicationWindow>> result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isOrdinaryWindow(widget)) {
            result.append(std::make_shared<WidgetWindow>(widget));
        }
    }
    return result;
}

bool QtApplicationWindows::isActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtApplicationWindows::activateIgnoringOtherApps() {
    // The front-most window that takes focus: the floating ones lie above.
    QWidget* front = nullptr;
    int frontLevel = -1;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!isOrdinaryWindow(widget) || !widget->isVisible() ||
            widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
            continue;
        }
        const int level = WidgetWindow(widget).level();
        // On equal levels the later in the list wins: levels 0, 3, 3 choose the third.
        if (level >= frontLevel) {
            front = widget;
            frontLevel = level;
        }
    }
    if (front != nullptr) {
        front->raise();
        front->activateWindow();
    }
}

/*
 * Lays out one button per capture mode on a glass capsule and keeps their marks in step with the
 * capture service. A press calls the service and changes no mark itself; the service's change
 * signal leads back to the code that marks the buttons. The buttons are placed by hand from the
 * capsule's rectangle, so they move with it on each resize.
 */
#include "views/capture/OfficialCaptureToolbarView.h"

#include <QPainter>

#include "services/CaptureService.h"
#include "views/capture/ToolbarModeButton.h"

namespace {

struct ModeEntry {
    CaptureMode mode;
    const char* title;
    const char* systemImage;
};

// Left to right. The full-screen mode is titled "Screen" to keep the row short.
constexpr std::array<ModeEntry, 3> modeEntries{{
    {CaptureMode::area, "Area", "selection.pin.in.out"},
    {CaptureMode::window, "Window", "macwindow"},
    {CaptureMode::fullScreen, "Screen", "display"},
}};

}  // namespace

OfficialCaptureToolbarView::OfficialCaptureToolbarView(CaptureService& captureService,
                                                       bool translucent, QWidget* parent)
    : QWidget(parent),
      captureService_(captureService),
      translucent_(translucent),
      glass_(translucent, GlassPainter::floatingBarShadows()) {
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setAccessibleName(QStringLiteral("Capture toolbar"));

    for (std::size_t i = 0; i < modeEntries.size(); ++i) {
        const ModeEntry& entry = modeEntries.at(i);
        const CaptureMode mode = entry.mode;
        // The closure outlives this loop pass, so it copies the service pointer and the mode
        // instead of referring to the locals.
        CaptureService* service = &captureService_;
        ToolbarModeButton* button = toolbarModeButton(
            QString::fromLatin1(entry.title), QString::fromLatin1(entry.systemImage),
            captureService_.selectedMode() == mode, [service, mode] { service->selectMode(mode); });
        // The table and this array both hold three entries; a mode added to one needs room in the
        // other, and a wider content size.
        buttons_.at(i) = {mode, button};
    }
    // Connected once the array is filled, because the slot dereferences the button of each entry.
    connect(&captureService_, &CaptureService::selectedModeChanged, this,
            &OfficialCaptureToolbarView::showSelectedMode);

    setMinimumSize(contentSize);
    // Places the buttons at once, without waiting for the first resize event.
    layoutButtons();
}

// The content is 3 * 118 + 2 * 4 + 2 * 6 = 374 wide and 40 + 2 * 6 = 52 high. In a 400 by 60 view
// it starts at (13, 4).
QRect OfficialCaptureToolbarView::contentRect() const {
    return {QPoint((width() - contentSize.width()) / 2, (height() - contentSize.height()) / 2),
            contentSize};
}

QPainterPath OfficialCaptureToolbarView::glassShape() const {
    return GlassPainter::capsule(QRectF(contentRect()));
}

ToolbarModeButton* OfficialCaptureToolbarView::toolbarModeButton(const QString& title,
                                                                 const QString& systemImage,
                                                                 bool isSelected,
                                                                 std::function<void()> action) {
    // The view is the parent and so deletes the button; the array keeps plain pointers.
    auto* button = new ToolbarModeButton(title, systemImage, this);
    button->setFixedSize(buttonWidth, buttonHeight);
    button->setSelected(isSelected);
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

void OfficialCaptureToolbarView::showSelectedMode() {
    // Asks the service for the mode, so the marks follow its current state whatever set it.
    const CaptureMode selected = captureService_.selectedMode();
    for (const ModeButton& entry : buttons_) {
        entry.button->setSelected(entry.mode == selected);
    }
    update();
}

// At the minimum size the buttons start at x = 6, 128 and 250, with y = 6. The last one ends at
// 368, which leaves the same inset of 6 on the right.
void OfficialCaptureToolbarView::layoutButtons() {
    const QRect content = contentRect();
    int x = content.left() + rowInset;
    const int y = content.top() + (content.height() - buttonHeight) / 2;
    for (const ModeButton& entry : buttons_) {
        entry.button->move(x, y);
        x += buttonWidth + buttonSpacing;
    }
}

void OfficialCaptureToolbarView::clipWindowToCapsule() {
    if (translucent_) {
        return;
    }
    // Without a compositor the window's corners cannot be clear: cut them away.
    GlassPainter::clipWindowTo(*this, glassShape());
}

void OfficialCaptureToolbarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    glass_.paint(painter, glassShape(), palette());
}

void OfficialCaptureToolbarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The buttons do not follow the centred capsule by themselves, as no layout manages them.
    layoutButtons();
    clipWindowToCapsule();
}

void OfficialCaptureToolbarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    clipWindowToCapsule();
}

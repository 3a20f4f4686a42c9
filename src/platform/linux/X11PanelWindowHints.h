#pragma once

#include "platform/PanelWindowHints.h"

// The EWMH hints Qt does not set for our floating panels: no taskbar or pager
// entry, shown on every virtual desktop, the window type, the frame extents of
// a panel that draws its own shadow (_GTK_FRAME_EXTENTS) and KWin's blur
// behind the glass. It also answers whether a compositing manager runs and
// whether it blurs. Off X11 it does nothing and answers no.
class X11PanelWindowHints final : public PanelWindowHints {
public:
    // On XWayland the compositor, as window manager, would tile or centre a
    // panel and give it the focus: there panels bypass it (override-redirect)
    // and stay exactly where they are put, without taking the focus.
    explicit X11PanelWindowHints(bool bypassWindowManager = false)
        : bypassWindowManager_(bypassWindowManager) {}

    void prepareFloatingPanel(QWidget& panel) override;
    bool compositorActive() const override;
    void panelShown(QWidget& panel) override;

    void setWindowType(QWidget& panel, WindowType type) override;
    void setFrameExtents(QWidget& panel, const std::optional<QMargins>& extents) override;
    bool blurBehindAvailable() const override;
    void setBlurBehindRegion(QWidget& panel, const QRegion& region) override;

private:
    bool bypassWindowManager_;
};

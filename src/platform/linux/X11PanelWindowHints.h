#pragma once

#include "platform/PanelWindowHints.h"

// The EWMH hints Qt does not set for our floating panels: no taskbar or pager
// entry, shown on every virtual desktop, the window type, the frame extents of
// a panel that draws its own shadow (_GTK_FRAME_EXTENTS) and KWin's blur
// behind the glass. It also answers whether a compositing manager runs and
// whether it blurs. Off X11 it does nothing and answers no.
class X11PanelWindowHints final : public PanelWindowHints {
public:
    enum class Mode {
        // An X11 session: the window manager places and stacks the panels,
        // and the X server reports keys wherever the focus is.
        x11,
        // XWayland, where the compositor as window manager would tile or
        // centre a panel and give it the focus: panels bypass it
        // (override-redirect) and stay exactly where they are put, without
        // taking the focus.
        xwayland,
        // XWayland where keys reach an X11 window only through the focus
        // (GNOME, KDE Plasma): as above, except panels that listen for keys,
        // which are managed, placed where they ask (a panel's fixed size and
        // position), and take the focus once they are on the screen.
        xwaylandFocusForKeys,
    };

    explicit X11PanelWindowHints(Mode mode = Mode::x11) : mode_(mode) {}

    void prepareFloatingPanel(QWidget& panel, Keys keys) override;
    bool compositorActive() const override;
    void panelShown(QWidget& panel) override;

    void setWindowType(QWidget& panel, WindowType type) override;
    void setFrameExtents(QWidget& panel, const std::optional<QMargins>& extents) override;
    bool blurBehindAvailable() const override;
    void setBlurBehindRegion(QWidget& panel, const QRegion& region) override;

private:
    Mode mode_;
};

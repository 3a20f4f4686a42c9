#pragma once

#include "platform/PanelWindowHints.h"

// The EWMH hints Qt does not set for our floating panels: no taskbar or pager
// entry, shown on every virtual desktop. It also answers whether a compositing
// manager runs. Off X11 it does nothing and answers no.
class X11PanelWindowHints final : public PanelWindowHints {
public:
    void prepareFloatingPanel(QWidget& panel) override;
    bool compositorActive() const override;
};

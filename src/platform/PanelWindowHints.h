#pragma once

class QWidget;

// Window-manager hints that Qt does not expose: floating panels stay out of
// the taskbar and pager and appear on every virtual desktop.
class PanelWindowHints {
public:
    virtual ~PanelWindowHints() = default;

    // Call before the panel is shown.
    virtual void prepareFloatingPanel(QWidget& panel) = 0;
    // Whether a compositing manager runs, so translucent windows look translucent.
    virtual bool compositorActive() const = 0;
};

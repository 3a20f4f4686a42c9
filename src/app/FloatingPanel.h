#pragma once

#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <optional>

#include "platform/PanelWindowHints.h"

class GlassSurface;

// The program's panel window: a frameless top-level window that can take
// keyboard focus for its own controls but is never a main window. The code
// that creates a panel sets its level and content; the panel carries them out
// with Qt window flags and the window-manager hints of the platform, and
// tells the compositor where the content's glass and its drawn shadows lie.
class FloatingPanel : public QWidget {
    Q_OBJECT

public:
    enum class Style {
        // Shown and clicked without taking focus from the application in use;
        // no taskbar or pager entry; on every virtual desktop.
        nonActivating,
        // A window of its own that takes focus when shown (drawn by its content).
        titled,
    };

    // Window levels: a higher level lies above a lower one.
    static constexpr int normalLevel = 0;
    static constexpr int floatingLevel = 3;
    static constexpr int statusLevel = 25;

    FloatingPanel(const QRect& contentRect, Style style, PanelWindowHints& hints,
                  const QString& title);

    Style style() const { return style_; }
    // What the panel is to the window manager: a non-activating panel is a
    // utility window unless told otherwise, a titled one a normal window.
    PanelWindowHints::WindowType windowType() const { return windowType_; }
    void setWindowType(PanelWindowHints::WindowType type);
    // Whether a non-activating panel listens for keys of its own (none unless told).
    PanelWindowHints::Keys keys() const { return keys_; }
    void setKeys(PanelWindowHints::Keys keys) { keys_ = keys; }
    int level() const { return level_; }
    void setLevel(int level);
    // Whether the content may draw with transparency (a compositor runs);
    // otherwise it draws opaque and clips the window to its shape.
    bool translucent() const { return translucent_; }

    // Shows a view filling the panel; nullptr removes and deletes the current one.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return content_; }
    // While translucent: the clear margins between the panel's edges and the
    // content's glass, where the content draws its own shadows. Nothing when
    // the glass is opaque or the content draws no glass.
    std::optional<QMargins> frameExtents() const;
    // The glass shapes' pixels in the panel, for the compositor's blur.
    QRegion glassRegion() const;

    // Shows the panel above the others of its level; takes focus unless the
    // panel is non-activating.
    void makeKeyAndOrderFront();
    // Removes the panel from the screen and keeps the object.
    void orderOut();
    // Orders the panel out, tears its content down and deletes the panel from
    // the event loop, so its own buttons and timers may ask for this.
    void takeDown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Hands the window type, frame extents and blur region to the platform.
    void applyCompositorHints();

    Style style_;
    PanelWindowHints::WindowType windowType_;
    PanelWindowHints& hints_;
    PanelWindowHints::Keys keys_ = PanelWindowHints::Keys::none;
    int level_ = normalLevel;
    bool translucent_ = false;
    QPointer<QWidget> content_;
    GlassSurface* glass_ = nullptr;
};

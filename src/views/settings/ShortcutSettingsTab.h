#pragma once

#include <QWidget>

// The Shortcuts tab of the settings: shows the fixed global shortcut as key
// caps, how it reaches Clipwren where that is not the usual way, and says
// that it cannot be changed yet. Its one control, where the desktop runs the
// shortcut from its own keyboard settings, puts it there or takes it out.
class ShortcutSettingsTab : public QWidget {
    Q_OBJECT

public:
    // The caps are the small onboarding caps drawn at this scale.
    static constexpr qreal keyCapScale = 0.75;
    static constexpr int keyCapSpacing = 4;

    explicit ShortcutSettingsTab(QWidget* parent = nullptr);
};

#pragma once

#include <QWidget>

// The onboarding page that teaches the global shortcut: its three keys as
// large key caps and where it works, and where the desktop runs global
// shortcuts only from its own keyboard settings, the offer to put it there.
class ShortcutPage : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutPage(QWidget* parent = nullptr);
};

#pragma once

#include <QWidget>

// The onboarding page that teaches the global shortcut: its three keys as
// large key caps and where it works.
class ShortcutPage : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutPage(QWidget* parent = nullptr);
};

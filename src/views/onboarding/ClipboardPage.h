#pragma once

#include <QWidget>

// The onboarding page that explains the clipboard-first workflow: capture,
// clipboard, paste, as three steps joined by arrows.
class ClipboardPage : public QWidget {
    Q_OBJECT

public:
    explicit ClipboardPage(QWidget* parent = nullptr);
};

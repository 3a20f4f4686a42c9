#pragma once

#include <QWidget>

class GlassButton;
class QLabel;
class ShortcutService;

// Super+Shift+S in the desktop's own keyboard settings, at the user's word:
// what those settings hold for us, a button that adds the shortcut there or
// takes it out, and what went wrong when that failed. Shown where the desktop
// takes a global shortcut only that way (GNOME without a shortcuts portal).
class DesktopShortcutControl : public QWidget {
    Q_OBJECT

public:
    // `alignment`: of the texts and the button, centred on an onboarding page
    // and leading in the settings.
    DesktopShortcutControl(ShortcutService& service, Qt::Alignment alignment, int pixelSize,
                           QWidget* parent = nullptr);

    QString description() const;
    QString problem() const;
    GlassButton* button() const { return button_; }

protected:
    // The user may have changed the desktop's settings while we were hidden.
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void applyColours();
    // A text of sentences as the control shows it.
    QString shown(QString text) const;

    ShortcutService& service_;
    const bool linePerSentence_;
    QLabel* description_;
    GlassButton* button_;
    QLabel* problem_;
};

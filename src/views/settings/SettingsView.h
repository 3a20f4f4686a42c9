#pragma once

#include <QWidget>

#include "views/common/GlassPainter.h"

class Dialogs;
class QTabWidget;
class SettingsStore;

// The content of the settings window: the General, Capture and Shortcuts
// tabs on the window's glass. It owns the tabs and which one is selected;
// the preferences themselves stay in the store the tabs edit.
class SettingsView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)

public:
    static constexpr int margin = 12;
    static constexpr qreal cornerRadius = 24;
    static constexpr int tabIconSize = 16;

    // selectedTab: 0 General, 1 Capture, 2 Shortcuts.
    SettingsView(SettingsStore& settingsStore, Dialogs& dialogs, int selectedTab = 0,
                 QWidget* parent = nullptr);

    int selectedTab() const;
    void setSelectedTab(int index);
    QTabWidget* tabView() const { return tabs_; }

signals:
    void selectedTabChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateTabIcons();

    QTabWidget* tabs_ = nullptr;
    // A decorated window has no clear background to show through: the
    // glass is drawn opaque.
    GlassPainter glass_{false};
};

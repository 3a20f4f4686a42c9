#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/PanelWindowHints.h"

class FakePanelWindowHints : public PanelWindowHints {
public:
    void prepareFloatingPanel(QWidget& panel, Keys keys) override {
        preparedPanels.append(&panel);
        panelKeys[&panel] = keys;
    }
    bool compositorActive() const override { return compositor; }
    void panelShown(QWidget& panel) override { shownPanels.append(&panel); }

    void setWindowType(QWidget& panel, WindowType type) override { windowTypes[&panel] = type; }
    void setFrameExtents(QWidget& panel, const std::optional<QMargins>& extents) override {
        frameExtents[&panel] = extents;
    }
    bool blurBehindAvailable() const override { return blur; }
    void setBlurBehindRegion(QWidget& panel, const QRegion& region) override {
        blurRegions[&panel] = region;
    }

    bool compositor = true;
    bool blur = false;
    QList<QPointer<QWidget>> preparedPanels;
    QList<QPointer<QWidget>> shownPanels;
    // The last hint given for each panel.
    QHash<const QWidget*, WindowType> windowTypes;
    QHash<const QWidget*, Keys> panelKeys;
    QHash<const QWidget*, std::optional<QMargins>> frameExtents;
    QHash<const QWidget*, QRegion> blurRegions;
};

#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/PanelWindowHints.h"

class FakePanelWindowHints : public PanelWindowHints {
public:
    void prepareFloatingPanel(QWidget& panel) override { preparedPanels.append(&panel); }
    bool compositorActive() const override { return compositor; }

    bool compositor = true;
    QList<QPointer<QWidget>> preparedPanels;
};

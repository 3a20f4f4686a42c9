#pragma once

#include "views/markup/MarkupBarButton.h"

class QMenu;

// A tool bar button that stands in for a group of buttons the bar has no
// room for: a click opens a menu with the group's choices below it.
class MarkupPopupButton : public MarkupBarButton {
    Q_OBJECT

public:
    explicit MarkupPopupButton(Drawing drawing, QWidget* parent = nullptr);

    QMenu* menu() const;

private:
    void openMenu();

    QMenu* menu_ = nullptr;
};

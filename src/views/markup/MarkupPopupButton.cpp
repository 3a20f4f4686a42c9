/*
 * Each click opens a menu owned by the button, just below its lower left corner, without waiting
 * for a choice.
 */
#include "views/markup/MarkupPopupButton.h"

#include <QMenu>

MarkupPopupButton::MarkupPopupButton(Drawing drawing, QWidget* parent)
    : MarkupBarButton(std::move(drawing), parent), menu_(new QMenu(this)) {
    connect(this, &QAbstractButton::clicked, this, &MarkupPopupButton::openMenu);
}

QMenu* MarkupPopupButton::menu() const {
    return menu_;
}

void MarkupPopupButton::openMenu() {
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

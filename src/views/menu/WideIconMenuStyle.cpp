/*
 * Reports a chosen width as the small-icon size and leaves other metrics to the base style.
 */
#include "views/menu/WideIconMenuStyle.h"

#include <QApplication>

// A name is passed because QProxyStyle would take ownership of a style given by pointer.
WideIconMenuStyle::WideIconMenuStyle(int iconWidth, QObject* parent)
    : QProxyStyle(QApplication::style()->name()), iconWidth_(iconWidth) {
    setParent(parent);
}

int WideIconMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                   const QWidget* widget) const {
    if (metric == PM_SmallIconSize) {
        return iconWidth_;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

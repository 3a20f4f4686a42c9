#pragma once

#include <QProxyStyle>

// A menu style with room for wide icons: menus otherwise squeeze every icon
// into the small square of a symbol, which would shrink a capture's picture.
class WideIconMenuStyle : public QProxyStyle {
    Q_OBJECT

public:
    WideIconMenuStyle(int iconWidth, QObject* parent);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    int iconWidth_;
};

#include "views/common/SymbolImages.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <array>

namespace {

struct SymbolSource {
    const char* symbol;
    // A freedesktop icon name, or nullptr when only our own icon will do.
    const char* themeIcon;
    // Our own icon in the resources, used when the theme has none.
    const char* resource;
};

constexpr std::array<SymbolSource, 37> symbolTable{{
    {"selection.pin.in.out", nullptr, ":/clipwren/symbols/selection.pin.in.out.svg"},
    {"macwindow", nullptr, ":/clipwren/symbols/macwindow.svg"},
    // Adwaita has no crop, full-screen or screenshot glyph of its own, and its
    // folder is an outline: these are ours.
    {"crop", nullptr, ":/clipwren/symbols/crop.svg"},
    {"rectangle.inset.filled", nullptr, ":/clipwren/symbols/rectangle.inset.filled.svg"},
    {"camera.viewfinder", nullptr, ":/clipwren/symbols/camera.viewfinder.svg"},
    {"folder.fill", nullptr, ":/clipwren/symbols/folder.fill.svg"},
    {"folder", "folder-symbolic", nullptr},
    {"gear", "emblem-system-symbolic", nullptr},
    {"camera", "camera-photo-symbolic", nullptr},
    {"keyboard", "input-keyboard-symbolic", nullptr},
    {"doc.on.doc", "edit-copy-symbolic", nullptr},
    {"display", "video-display-symbolic", nullptr},
    {"photo", "image-x-generic-symbolic", nullptr},
    {"eye", "view-reveal-symbolic", nullptr},
    {"square.and.arrow.down", "document-save-symbolic", nullptr},
    {"pencil", "document-edit-symbolic", nullptr},
    {"trash", "user-trash-symbolic", nullptr},
    {"xmark", "window-close-symbolic", nullptr},
    {"pin", "view-pin-symbolic", nullptr},
    {"pencil.and.outline", "x-office-drawing-symbolic", nullptr},
    {"timer", "alarm-symbolic", nullptr},
    {"text.viewfinder", "insert-text-symbolic", nullptr},
    // The onboarding pages. Adwaita draws most of these as outlines; the
    // filled ones, and those it has no picture for, are ours.
    {"bolt.fill", nullptr, ":/clipwren/symbols/bolt.fill.svg"},
    {"doc.on.clipboard.fill", nullptr, ":/clipwren/symbols/doc.on.clipboard.fill.svg"},
    {"sparkles", nullptr, ":/clipwren/symbols/sparkles.svg"},
    {"checkmark.square.fill", nullptr, ":/clipwren/symbols/checkmark.square.fill.svg"},
    {"square", nullptr, ":/clipwren/symbols/square.svg"},
    {"checkmark.shield.fill", nullptr, ":/clipwren/symbols/checkmark.shield.fill.svg"},
    {"rectangle.dashed.badge.record", nullptr,
     ":/clipwren/symbols/rectangle.dashed.badge.record.svg"},
    {"hand.raised.fill", nullptr, ":/clipwren/symbols/hand.raised.fill.svg"},
    {"doc.on.clipboard", "edit-paste-symbolic", nullptr},
    {"folder.badge.plus", "folder-new-symbolic", nullptr},
    {"checkmark.circle.fill", "emblem-default-symbolic", nullptr},
    {"sunrise.fill", "daytime-sunrise-symbolic", nullptr},
    {"chevron.right", "go-next-symbolic", nullptr},
    {"lock.open", "changes-allow-symbolic", nullptr},
    {"arrow.clockwise", "view-refresh-symbolic", nullptr},
}};

const SymbolSource* findSource(const QString& symbol) {
    for (const SymbolSource& source : symbolTable) {
        if (symbol == QLatin1String(source.symbol)) {
            return &source;
        }
    }
    return nullptr;
}

// Themes other than Adwaita often lack symbolic icons, and Qt's own fallback,
// hicolor, holds none at all: Adwaita fills the gaps. Without a desktop theme
// (a bare window manager) Qt knows neither a theme nor where themes live.
void useAdwaitaAsFallback() {
    static const bool done = [] {
        QStringList searchPaths = QIcon::themeSearchPaths();
        const QStringList installed =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                      QStandardPaths::LocateDirectory);
        for (const QString& path : installed) {
            if (!searchPaths.contains(path)) {
                searchPaths.append(path);
            }
        }
        QIcon::setThemeSearchPaths(searchPaths);

        const QString fallback = QIcon::fallbackThemeName();
        if (fallback.isEmpty() || fallback == QLatin1String("hicolor")) {
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        }
        if (QIcon::themeName().isEmpty()) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
        return true;
    }();
    (void)done;
}

// Draws the symbol's shapes, in whatever colour its source uses, into pixels.
QImage renderShape(const SymbolSource& source, const QSize& pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (source.themeIcon) {
        useAdwaitaAsFallback();
        const QIcon icon = QIcon::fromTheme(QLatin1String(source.themeIcon));
        if (!icon.isNull()) {
            const QPixmap drawn = icon.pixmap(pixels, 1.0);
            painter.drawPixmap(QRect(QPoint(0, 0), pixels), drawn);
            return image;
        }
    }
    if (source.resource) {
        QSvgRenderer renderer(QLatin1String(source.resource));
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    return image;
}

}  // namespace

bool SymbolImages::contains(const QString& symbol) {
    return findSource(symbol) != nullptr;
}

QPixmap SymbolImages::pixmap(const QString& symbol, int size, const QColor& colour,
                             qreal devicePixelRatio) {
    const SymbolSource* source = findSource(symbol);
    if (!source || size <= 0) {
        return {};
    }
    const int edge = qRound(size * devicePixelRatio);
    QImage image = renderShape(*source, QSize(edge, edge));

    // Keep each pixel's coverage and replace its colour: the layers keep their
    // graded opacities, all in the one colour.
    QPainter tint(&image);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(image.rect(), colour);
    tint.end();

    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

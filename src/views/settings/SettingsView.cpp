/*
 * Stacks three settings pages in a tab widget over a painted glass background. The tab widget's
 * current index is the only record of the selection, so reading it, setting it and announcing a
 * change all go through that widget. The tab icons are pixmaps with the text colour baked in, so
 * they are drawn at construction and again whenever the palette changes.
 */
#include "views/settings/SettingsView.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "views/common/Palette.h"
#include "views/common/SymbolImages.h"
#include "views/settings/CaptureSettingsTab.h"
#include "views/settings/GeneralSettingsTab.h"
#include "views/settings/ShortcutSettingsTab.h"

namespace {

// In tab order.
constexpr std::array<const char*, 3> tabSymbols{"gear", "camera", "keyboard"};

}  // namespace

SettingsView::SettingsView(SettingsStore& settingsStore, Dialogs& dialogs, int selectedTab,
                           QWidget* parent)
    : QWidget(parent) {
    tabs_ = new QTabWidget(this);
    // No pane of the style's own behind the pages: the glass shows through.
    tabs_->setDocumentMode(true);
    // The order of these calls fixes the tab indexes and must match tabSymbols. A further tab
    // needs a symbol there too, because updateTabIcons() looks each one up with at(), which throws
    // past the end.
    tabs_->addTab(new GeneralSettingsTab(settingsStore, dialogs), QStringLiteral("General"));
    tabs_->addTab(new CaptureSettingsTab(settingsStore), QStringLiteral("Capture"));
    tabs_->addTab(new ShortcutSettingsTab, QStringLiteral("Shortcuts"));
    updateTabIcons();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(tabs_);

    // Selecting before connecting keeps the initial choice from being announced as a change.
    setSelectedTab(selectedTab);
    connect(tabs_, &QTabWidget::currentChanged, this, &SettingsView::selectedTabChanged);
}

int SettingsView::selectedTab() const {
    return tabs_->currentIndex();
}

void SettingsView::setSelectedTab(int index) {
    // Out-of-range values go to the nearest tab: with three tabs, -1 becomes 0 and 7 becomes 2.
    // The clamp needs at least one tab, so the pages must be added before this is called.
    tabs_->setCurrentIndex(std::clamp(index, 0, tabs_->count() - 1));
}

void SettingsView::updateTabIcons() {
    const QColor colour = Palette::text(Palette::TextLevel::primary, palette());
    for (int i = 0; i < tabs_->count(); ++i) {
        const QString symbol = QLatin1String(tabSymbols.at(static_cast<std::size_t>(i)));
        // Both pixel ratios, so the icon is sharp on either kind of screen.
        QIcon icon;
        for (const qreal ratio : {1.0, 2.0}) {
            icon.addPixmap(SymbolImages::pixmap(symbol, tabIconSize, colour, ratio));
        }
        tabs_->setTabIcon(i, icon);
    }
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    glass_.paint(painter, GlassPainter::roundedRect(QRectF(rect()), cornerRadius), palette());
}

void SettingsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateTabIcons();
    }
}

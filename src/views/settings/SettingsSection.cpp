/*
 * Builds a settings group as a column: an optional header line, then a plain container widget
 * whose layout holds the rows. The section paints the container's background, outline and dividers
 * itself, and the rows, being child widgets, are drawn over them. Painting reads the container's
 * geometry and the row layout afresh, so added, hidden or resized rows need no bookkeeping of
 * their own.
 */
#include "views/settings/SettingsSection.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "views/common/GlassPainter.h"
#include "views/common/Palette.h"
#include "views/common/TextLine.h"
#include "views/common/Typography.h"

namespace {

constexpr int formMargin = 16;
constexpr int formSpacing = 14;
constexpr int headerSpacing = 6;
constexpr int rowVerticalPadding = 6;

}  // namespace

SettingsSection::SettingsSection(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(headerSpacing);
    if (!header.isEmpty()) {
        header_ = new TextLine(header, Palette::TextLevel::secondary, this);
        header_->setFont(Typography::systemFont(QFontInfo(font()).pixelSize(), QFont::DemiBold));
        // Headers line up with the text of the rows below them.
        auto* headerRow = new QHBoxLayout;
        headerRow->setContentsMargins(rowInset, 0, rowInset, 0);
        headerRow->addWidget(header_);
        layout->addLayout(headerRow);
    }
    box_ = new QWidget(this);
    rows_ = new QVBoxLayout(box_);
    rows_->setContentsMargins(rowInset, 0, rowInset, 0);
    rows_->setSpacing(0);
    layout->addWidget(box_);
    // The fixed vertical policy holds the section to the height its rows ask for, so spare height
    // in a tab is not spread between them.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QVBoxLayout* SettingsSection::formLayout(QWidget* tab) {
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(formMargin, formMargin, formMargin, formMargin);
    layout->setSpacing(formSpacing);
    return layout;
}

QString SettingsSection::header() const {
    return header_ ? header_->text() : QString();
}

QRect SettingsSection::boxRect() const {
    return box_->geometry();
}

// Replaces whatever contents margins the row had. At the minimum height of 34, the padding of 6
// above and below leaves 22 pixels for the content.
void SettingsSection::addRow(QWidget* row) {
    row->setMinimumHeight(rowMinimumHeight);
    row->setContentsMargins(0, rowVerticalPadding, 0, rowVerticalPadding);
    rows_->addWidget(row);
}

QBoxLayout* SettingsSection::addRowLayout() {
    // The layout's own margins are zero because addRow() puts the padding on the row widget, and
    // the two would add up.
    auto* row = new QWidget(box_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    addRow(row);
    return layout;
}

void SettingsSection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const bool dark = Palette::isDark(colours);

    // A lighter (or, on dark glass, a slightly brighter) box with a hairline.
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The half-pixel inset keeps the one-pixel outline on whole pixels and inside the box: for a
    // box from 0 to 100 the path runs from 0.5 to 99.5, and its stroke covers exactly 0 to 100.
    const QPainterPath shape = GlassPainter::roundedRect(box, cornerRadius);
    painter.fillPath(shape,
                     dark ? QColor::fromRgbF(1, 1, 1, 0.06) : QColor::fromRgbF(1, 1, 1, 0.55));
    QColor line = colours.color(QPalette::WindowText);
    line.setAlphaF(dark ? 0.16 : 0.10);
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    // Dividers between rows, indented like the rows' text.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Row geometry is relative to the box while the painter works in the section's coordinates, so
    // the box's origin is added to each line.
    const QPoint origin = boxRect().topLeft();
    // Starts at 1 because each line is drawn at the top edge of its row, and the first row needs
    // none.
    for (int i = 1; i < rows_->count(); ++i) {
        const QWidget* row = rows_->itemAt(i)->widget();
        if (!row || !row->isVisible()) {
            continue;
        }
        const int y = origin.y() + row->geometry().top();
        painter.drawLine(origin.x() + rowInset, y, origin.x() + box_->width() - rowInset, y);
    }
}

#include "views/markup/MarkupToolBar.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QConicalGradient>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include "views/common/Palette.h"
#include "views/markup/MarkupBarButton.h"
#include "views/markup/MarkupGlyphs.h"

namespace {

constexpr QMargins barMargins{10, 7, 10, 7};
constexpr int groupGap = 14;
constexpr qreal swatchDiameter = 16;

const QList<MarkupTool> toolOrder{
    MarkupTool::select,  MarkupTool::arrow,    MarkupTool::line,        MarkupTool::rectangle,
    MarkupTool::ellipse, MarkupTool::pen,      MarkupTool::highlighter, MarkupTool::text,
    MarkupTool::step,    MarkupTool::pixelate, MarkupTool::crop,
};

// The dot each size button shows, in logical pixels.
qreal dotDiameter(MarkupStrokeSize size) {
    switch (size) {
        case MarkupStrokeSize::small:
            return 4;
        case MarkupStrokeSize::medium:
            return 7;
        case MarkupStrokeSize::large:
            return 11;
    }
    return 7;
}

QString sizeTitle(MarkupStrokeSize size) {
    switch (size) {
        case MarkupStrokeSize::small:
            return MarkupToolBar::tr("Thin");
        case MarkupStrokeSize::medium:
            return MarkupToolBar::tr("Medium");
        case MarkupStrokeSize::large:
            return MarkupToolBar::tr("Thick");
    }
    return {};
}

void paintSwatch(QPainter& painter, const QRectF& box, const QColor& fill, bool chosen,
                 const QColor& ring) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(box.center() - QPointF(swatchDiameter, swatchDiameter) / 2,
                     QSizeF(swatchDiameter, swatchDiameter));
    painter.setBrush(fill);
    // A hairline keeps white and black visible on either theme.
    QColor edge = ring;
    edge.setAlphaF(0.25);
    painter.setPen(QPen(edge, 1));
    painter.drawEllipse(dot);
    if (chosen) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 2));
        painter.drawEllipse(dot.adjusted(-3.5, -3.5, 3.5, 3.5));
    }
    painter.restore();
}

}  // namespace

MarkupToolBar::MarkupToolBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(barMargins);
    row->setSpacing(2);
    addTools();
    row->addSpacing(groupGap);
    addColours();
    row->addSpacing(groupGap);
    addSizes();
    row->addSpacing(groupGap);

    undo_ = new MarkupBarButton(
        [](QPainter& painter, const QRectF& box, const QColor& colour) {
            MarkupGlyphs::paintUndo(painter, box, colour, false);
        },
        this);
    undo_->setToolTip(tr("Undo (Ctrl+Z)"));
    redo_ = new MarkupBarButton(
        [](QPainter& painter, const QRectF& box, const QColor& colour) {
            MarkupGlyphs::paintUndo(painter, box, colour, true);
        },
        this);
    redo_->setToolTip(tr("Redo (Ctrl+Shift+Z)"));
    row->addWidget(undo_);
    row->addWidget(redo_);
    connect(undo_, &QAbstractButton::clicked, this, &MarkupToolBar::undoRequested);
    connect(redo_, &QAbstractButton::clicked, this, &MarkupToolBar::redoRequested);
    setHistoryState(false, false);

    row->addStretch(1);
    copy_ = new MarkupBarButton(tr("Copy"), false, this);
    copy_->setToolTip(tr("Copy to the clipboard (Ctrl+C)"));
    save_ = new MarkupBarButton(tr("Save"), true, this);
    save_->setToolTip(
        tr("Save over the capture (Ctrl+S)\nSave As… (Ctrl+Shift+S), or "
           "right-click"));
    save_->setContextMenuPolicy(Qt::CustomContextMenu);
    row->addWidget(copy_);
    row->addSpacing(4);
    row->addWidget(save_);
    connect(copy_, &QAbstractButton::clicked, this, &MarkupToolBar::copyRequested);
    connect(save_, &QAbstractButton::clicked, this, &MarkupToolBar::saveRequested);
    connect(save_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(tr("Save As…"), this, &MarkupToolBar::saveAsRequested);
        menu.exec(save_->mapToGlobal(at));
    });
}

void MarkupToolBar::addTools() {
    auto* group = new QButtonGroup(this);
    for (const MarkupTool tool : toolOrder) {
        auto* button = new MarkupBarButton(
            [tool](QPainter& painter, const QRectF& box, const QColor& colour) {
                MarkupGlyphs::paintTool(painter, tool, box, colour);
            },
            this);
        button->setCheckable(true);
        button->setToolTip(
            QStringLiteral("%1 (%2)").arg(markupToolTitle(tool), markupToolKeyText(tool)));
        button->setAccessibleName(markupToolTitle(tool));
        group->addButton(button);
        layout()->addWidget(button);
        toolButtons_.insert(tool, button);
        connect(button, &QAbstractButton::clicked, this, [this, tool] { emit toolChosen(tool); });
    }
}

void MarkupToolBar::addColours() {
    const QList<QColor> colours = MarkupStyle::paletteColors();
    for (const QColor& colour : colours) {
        auto* swatch = new MarkupBarButton({}, this);
        swatch->setDrawing(
            [swatch, colour](QPainter& painter, const QRectF& box, const QColor& ink) {
                paintSwatch(painter, box, colour, swatch->isChecked(), ink);
            });
        swatch->setCheckable(true);
        swatch->setToolTip(colour.name().toUpper());
        swatch->setAccessibleName(tr("Colour %1").arg(colour.name()));
        layout()->addWidget(swatch);
        swatches_.append(swatch);
        connect(swatch, &QAbstractButton::clicked, this,
                [this, colour] { emit colourChosen(colour); });
    }
    customColour_ = new MarkupBarButton({}, this);
    customColour_->setDrawing([this](QPainter& painter, const QRectF& box, const QColor& ink) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF dot(box.center() - QPointF(swatchDiameter, swatchDiameter) / 2,
                         QSizeF(swatchDiameter, swatchDiameter));
        QConicalGradient wheel(dot.center(), 90);
        const QColor stops[] = {Qt::red,   Qt::magenta, Qt::blue, Qt::cyan,
                                Qt::green, Qt::yellow,  Qt::red};
        for (int i = 0; i < 7; ++i) {
            wheel.setColorAt(i / 6.0, stops[i]);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(wheel);
        painter.drawEllipse(dot);
        if (customColour_->isChecked()) {
            painter.setBrush(colour_);
            painter.setPen(QPen(Qt::white, 1.5));
            painter.drawEllipse(dot.adjusted(3.5, 3.5, -3.5, -3.5));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ink, 2));
            painter.drawEllipse(dot.adjusted(-3.5, -3.5, 3.5, 3.5));
        }
        painter.restore();
    });
    customColour_->setCheckable(true);
    customColour_->setToolTip(tr("Other Colour…"));
    layout()->addWidget(customColour_);
    connect(customColour_, &QAbstractButton::clicked, this, &MarkupToolBar::chooseCustomColour);
}

void MarkupToolBar::addSizes() {
    auto* group = new QButtonGroup(this);
    for (const MarkupStrokeSize size :
         {MarkupStrokeSize::small, MarkupStrokeSize::medium, MarkupStrokeSize::large}) {
        auto* button = new MarkupBarButton(
            [size](QPainter& painter, const QRectF& box, const QColor& colour) {
                MarkupGlyphs::paintStrokeSize(painter, box, colour, dotDiameter(size));
            },
            this);
        button->setCheckable(true);
        button->setToolTip(sizeTitle(size));
        group->addButton(button);
        layout()->addWidget(button);
        sizeButtons_.insert(size, button);
        connect(button, &QAbstractButton::clicked, this, [this, size] { emit sizeChosen(size); });
    }
}

void MarkupToolBar::chooseCustomColour() {
    // The button shows what is chosen, not the click.
    customColour_->setChecked(!MarkupStyle::paletteColors().contains(colour_));
    const QColor chosen = QColorDialog::getColor(colour_, window(), tr("Other Colour"));
    if (chosen.isValid()) {
        emit colourChosen(chosen);
    }
}

void MarkupToolBar::setTool(MarkupTool tool) {
    if (MarkupBarButton* button = toolButtons_.value(tool)) {
        button->setChecked(true);
    }
}

void MarkupToolBar::setMarkStyle(const MarkupStyle& style, bool enabled) {
    colour_ = style.color;
    const QList<QColor> colours = MarkupStyle::paletteColors();
    bool known = false;
    for (qsizetype i = 0; i < swatches_.size(); ++i) {
        const bool chosen = colours.at(i) == style.color;
        known = known || chosen;
        swatches_.at(i)->setChecked(chosen);
        swatches_.at(i)->setEnabled(enabled);
    }
    customColour_->setChecked(!known && style.color.isValid());
    customColour_->setEnabled(enabled);
    for (auto [size, button] : sizeButtons_.asKeyValueRange()) {
        button->setChecked(size == style.size);
        button->setEnabled(enabled);
    }
    update();
}

void MarkupToolBar::setHistoryState(bool canUndo, bool canRedo) {
    undo_->setEnabled(canUndo);
    redo_->setEnabled(canRedo);
}

QAbstractButton* MarkupToolBar::toolButton(MarkupTool tool) const {
    return toolButtons_.value(tool);
}

QAbstractButton* MarkupToolBar::swatchButton(int index) const {
    return swatches_.value(index);
}

QAbstractButton* MarkupToolBar::customColourButton() const {
    return customColour_;
}

QAbstractButton* MarkupToolBar::sizeButton(MarkupStrokeSize size) const {
    return sizeButtons_.value(size);
}

QAbstractButton* MarkupToolBar::undoButton() const {
    return undo_;
}

QAbstractButton* MarkupToolBar::redoButton() const {
    return redo_;
}

QAbstractButton* MarkupToolBar::copyButton() const {
    return copy_;
}

QAbstractButton* MarkupToolBar::saveButton() const {
    return save_;
}

void MarkupToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(QRect(0, height() - 1, width(), 1),
                     Palette::text(Palette::TextLevel::quaternary, palette()));
}

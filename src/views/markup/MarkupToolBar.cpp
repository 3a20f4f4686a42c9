/*
 * Builds one row of buttons and keeps its checked, enabled and folded state in step with what the
 * owner sets. A click goes out as a signal and the owner answers through setTool, setMarkStyle or
 * setHistoryState, which correct what the buttons show without emitting those signals again. The
 * colours and sizes exist twice, as buttons and as menu actions, and both sets follow colour_ and
 * size_. Each resize measures the possible folds with widthNeeded and applies the first that fits
 * through fold, which shows one form of each group and hides the other.
 */
#include "views/markup/MarkupToolBar.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QColorDialog>
#include <QConicalGradient>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "views/common/Palette.h"
#include "views/markup/MarkupBarButton.h"
#include "views/markup/MarkupGlyphs.h"
#include "views/markup/MarkupPopupButton.h"

namespace {

constexpr QMargins barMargins{10, 7, 10, 7};
constexpr int groupGap = 14;
// A bar short of room closes up its groups before anything else gives way.
constexpr int foldedGroupGap = 6;
constexpr qreal swatchDiameter = 16;
// Both the size buttons and the size menu are built from this list, which keeps their order the
// same.
const QList<MarkupStrokeSize> sizeOrder{MarkupStrokeSize::small, MarkupStrokeSize::medium,
                                        MarkupStrokeSize::large};

// The tool buttons from left to right. A tool left out here gets no button, so setTool does
// nothing for it and toolButton gives null.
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
    // Reached only by a value outside the three cases; it then takes the medium dot.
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

// Paints a colour dot in the middle of `box`, with a ring around it when `chosen`. The painter's
// state is saved and restored, so the caller's pen, brush and hints stay as they were.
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
        // The dot is 16 across, so the ring's line runs at 23. With a pen of 2 the ring covers 21
        // to 25, which leaves a gap between it and the dot's hairline at about 17.
        painter.drawEllipse(dot.adjusted(-3.5, -3.5, 3.5, 3.5));
    }
    painter.restore();
}

// A menu icon drawn as the bar's buttons draw, sharp on a screen of ratio 2.
QIcon menuIcon(const std::function<void(QPainter&, const QRectF&)>& draw) {
    // The pixmap has twice `side` pixels each way and a ratio of 2, so `draw` still works in a box
    // of `side` by `side` while each unit gets two pixels.
    constexpr int side = MarkupBarButton::plateSize;
    QPixmap pixmap(QSize(side, side) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter, QRectF(0, 0, side, side));
    return QIcon(pixmap);
}

}  // namespace

MarkupToolBar::MarkupToolBar(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background before paintEvent, so paintEvent has to fill the whole bar
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(barMargins);
    row->setSpacing(2);
    // The calls below set the order from left to right. Each menu button follows directly after
    // the buttons it stands for, so a folded group keeps its place in the row.
    addTools();
    addGroupGap();
    addColours();
    addColourMenu();
    addGroupGap();
    addSizes();
    addSizeMenu();
    addGroupGap();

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
    // Nothing can be undone or redone until the owner says so.
    setHistoryState(false, false);

    // The stretch takes all spare width, which pushes Copy and Save to the right end. Its own size
    // hint is 0, so it adds nothing to widthNeeded.
    row->addStretch(1);
    copy_ = new MarkupBarButton(tr("Copy"), false, this);
    copy_->setToolTip(tr("Copy to the clipboard (Ctrl+C)"));
    save_ = new MarkupBarButton(tr("Save"), true, this);
    save_->setToolTip(
        tr("Save over the capture (Ctrl+S)\nSave As… (Ctrl+Shift+S), or "
           "right-click"));
    // With this policy a right-click arrives as customContextMenuRequested, which opens the menu
    // below.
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
    // Comes last because it goes through the finished layout. As fold_ is still empty, the call is
    // not skipped, and it hides the two menu buttons.
    fold(Fold::none);
}

// The layout owns the spacer. groupGaps_ only keeps the pointer, so that fold can change its width
// and widthNeeded can tell it from the other spacers. The cast holds because the constructor
// installs a QHBoxLayout before the first call.
void MarkupToolBar::addGroupGap() {
    auto* gap = new QSpacerItem(groupGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    static_cast<QBoxLayout*>(layout())->addSpacerItem(gap);
    groupGaps_.append(gap);
}

void MarkupToolBar::addTools() {
    // A QButtonGroup is exclusive by default: checking one tool unchecks the last one, and a click
    // on the checked tool leaves it checked.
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
        // Bound to clicked and not to toggled: setTool checks buttons from code, and that must not
        // come back as a choice of the user.
        connect(button, &QAbstractButton::clicked, this, [this, tool] { emit toolChosen(tool); });
        if (tool == MarkupTool::step) {
            // Where the steps start is asked from the step tool's own menu.
            button->setToolTip(button->toolTip() + tr("\nRight-click: First Number…"));
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(button, &QWidget::customContextMenuRequested, this,
                    [this, button](const QPoint& at) {
                        QMenu menu(this);
                        menu.addAction(tr("First Number…"), this,
                                       &MarkupToolBar::firstStepNumberRequested);
                        menu.exec(button->mapToGlobal(at));
                    });
        }
    }
}

// Makes one swatch for each palette colour and then the custom button. The swatches are in no
// button group, because no swatch is checked while a custom colour is in use; showChosenColour
// sets every check mark instead.
void MarkupToolBar::addColours() {
    const QList<QColor> colours = MarkupStyle::paletteColors();
    for (const QColor& colour : colours) {
        auto* swatch = new MarkupBarButton({}, this);
        // The drawing reads the swatch's own checked state, so the button has to exist before its
        // drawing can be set.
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
        // The gradient starts at the top and places its seven stops 60 degrees apart. Red is both
        // the first and the last, so no seam shows where the circle closes.
        QConicalGradient wheel(dot.center(), 90);
        const QColor stops[] = {Qt::red,   Qt::magenta, Qt::blue, Qt::cyan,
                                Qt::green, Qt::yellow,  Qt::red};
        for (int i = 0; i < 7; ++i) {
            wheel.setColorAt(i / 6.0, stops[i]);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(wheel);
        painter.drawEllipse(dot);
        // A custom colour has no swatch of its own, so the button shows it as a disc 9 across
        // inside the wheel, with the same outer ring as a chosen swatch.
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

// Fills the folded form of the colours. The actions must keep the order of swatches_, with the
// custom one at the end, because showChosenColour pairs them by index.
void MarkupToolBar::addColourMenu() {
    colourMenuButton_ = new MarkupPopupButton(
        [this](QPainter& painter, const QRectF& box, const QColor& ink) {
            // Reads colour_ at each paint, so setMarkStyle has to ask this button for a repaint
            // when the colour changes.
            paintSwatch(painter, box, colour_, false, ink);
        },
        this);
    colourMenuButton_->setToolTip(tr("Colour"));
    colourMenuButton_->setAccessibleName(tr("Colour"));
    layout()->addWidget(colourMenuButton_);

    QMenu* menu = colourMenuButton_->menu();
    auto* group = new QActionGroup(menu);
    // Allows no action to be checked at all, which is the state for an invalid colour_. A click on
    // the checked action can uncheck it; showChosenColour puts the mark back.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const QColor ink = palette().color(QPalette::WindowText);
    for (const QColor& colour : MarkupStyle::paletteColors()) {
        QAction* action =
            menu->addAction(menuIcon([colour, ink](QPainter& painter, const QRectF& box) {
                                paintSwatch(painter, box, colour, false, ink);
                            }),
                            colour.name().toUpper());
        connect(action, &QAction::triggered, this, [this, colour] { emit colourChosen(colour); });
        colourActions_.append(action);
    }
    menu->addSeparator();
    // Appended after the palette colours, since showChosenColour finds the custom action with
    // last().
    colourActions_.append(menu->addAction(tr("Custom…"), this, &MarkupToolBar::chooseCustomColour));
    for (QAction* action : colourActions_) {
        action->setCheckable(true);
        group->addAction(action);
    }
}

void MarkupToolBar::addSizes() {
    // Exclusive like the tools' group, so one size at most is checked.
    auto* group = new QButtonGroup(this);
    for (const MarkupStrokeSize size : sizeOrder) {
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

void MarkupToolBar::addSizeMenu() {
    sizeMenuButton_ = new MarkupPopupButton(
        [this](QPainter& painter, const QRectF& box, const QColor& colour) {
            // Uses size_ as it is at the time of painting, so a new size shows only after an
            // update of this button.
            MarkupGlyphs::paintStrokeSize(painter, box, colour, dotDiameter(size_));
        },
        this);
    sizeMenuButton_->setToolTip(tr("Size"));
    sizeMenuButton_->setAccessibleName(tr("Size"));
    layout()->addWidget(sizeMenuButton_);

    QMenu* menu = sizeMenuButton_->menu();
    auto* group = new QActionGroup(menu);
    const QColor ink = palette().color(QPalette::WindowText);
    for (const MarkupStrokeSize size : sizeOrder) {
        QAction* action =
            menu->addAction(menuIcon([size, ink](QPainter& painter, const QRectF& box) {
                                MarkupGlyphs::paintStrokeSize(painter, box, ink, dotDiameter(size));
                            }),
                            sizeTitle(size));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, size] { emit sizeChosen(size); });
        // Kept by size, so setMarkStyle can reach the action that belongs to each button.
        sizeActions_.insert(size, action);
    }
}

// Tells whether `widget` belongs in the bar at `fold`. It goes by the argument and not by fold_,
// so widthNeeded can ask about a fold that is not in effect. A group and its menu button give
// opposite answers, so exactly one of the two forms shows.
bool MarkupToolBar::isShown(const QWidget* widget, Fold fold) const {
    // The folds build on each other: the sizes never fold while the colours are still spread out.
    const bool coloursFolded = fold != Fold::none;
    const bool sizesFolded = fold == Fold::coloursAndSizes;
    if (widget == customColour_ ||
        std::find(swatches_.cbegin(), swatches_.cend(), widget) != swatches_.cend()) {
        return !coloursFolded;
    }
    if (widget == colourMenuButton_) {
        return coloursFolded;
    }
    if (std::find(sizeButtons_.cbegin(), sizeButtons_.cend(), widget) != sizeButtons_.cend()) {
        return !sizesFolded;
    }
    if (widget == sizeMenuButton_) {
        return sizesFolded;
    }
    // What is left are the tools, undo, redo, Copy and Save, which never fold.
    return true;
}

// The three group gaps shrink from 14 to 6 at the first fold, which alone saves 24 pixels.
int MarkupToolBar::groupGapWidth(Fold fold) {
    return fold == Fold::none ? groupGap : foldedGroupGap;
}

// Adds up the width the row would take at `fold` without changing anything, from the size hints of
// the widgets isShown keeps. Hidden widgets count too if that fold would show them, so a bar that
// is folded now can find out whether it has room to unfold.
int MarkupToolBar::widthNeeded(Fold fold) const {
    const QLayout* row = layout();
    int width = 0;
    int widgets = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        const QWidget* widget = item->widget();
        if (widget == nullptr) {
            // A group gap holds the width of the current fold, so it is worked out for the asked
            // one. The other spacers, the 4 before Save and the stretch, are the same at each
            // fold.
            const bool isGroupGap = groupGaps_.contains(item->spacerItem());
            width += isGroupGap ? groupGapWidth(fold) : item->sizeHint().width();
        } else if (isShown(widget, fold)) {
            width += widget->sizeHint().width();
            ++widgets;
        }
    }
    // The layout puts its spacing between widgets only, not beside gaps.
    const QMargins margins = row->contentsMargins();
    // With five widgets shown, the spacing of 2 adds 8 and the side margins add 20. The lower
    // bound keeps the spacing from going negative when no widget is shown.
    return width + row->spacing() * std::max(widgets - 1, 0) + margins.left() + margins.right();
}

// Puts a fold into effect: the gap widths first, then which widgets show, then the layout. A
// repeated call with the same fold returns at once, which keeps the frequent calls from
// resizeEvent cheap.
void MarkupToolBar::fold(Fold fold) {
    if (fold == fold_) {
        return;
    }
    fold_ = fold;
    for (QSpacerItem* gap : groupGaps_) {
        // A changed spacer takes effect only once its layout is invalidated, which happens at the
        // end.
        gap->changeSize(groupGapWidth(fold), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
    QLayout* row = layout();
    for (int i = 0; i < row->count(); ++i) {
        if (QWidget* widget = row->itemAt(i)->widget()) {
            widget->setVisible(isShown(widget, fold));
        }
    }
    // Lay out now, not when the posted request comes: a grab or a paint of
    // this very size must not see the buttons of the old fold.
    row->invalidate();
    row->activate();
}

// Reports the fully folded width whatever the current fold is. If it gave the width of the
// unfolded row, a parent layout would never let the bar get narrow enough to fold.
QSize MarkupToolBar::minimumSizeHint() const {
    return {widthNeeded(Fold::coloursAndSizes), QWidget::minimumSizeHint().height()};
}

void MarkupToolBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The fallback when neither candidate fits, even if the bar is narrower still.
    Fold needed = Fold::coloursAndSizes;
    // Goes from the least folded up and takes the first that fits. If the row needs 900 unfolded
    // and 700 with the colours folded, a width of 800 folds the colours and 600 folds both groups.
    for (const Fold candidate : {Fold::none, Fold::colours}) {
        if (widthNeeded(candidate) <= width()) {
            needed = candidate;
            break;
        }
    }
    fold(needed);
}

void MarkupToolBar::chooseCustomColour() {
    // The buttons show what is chosen, not the click.
    showChosenColour();
    const QColor chosen = QColorDialog::getColor(colour_, window(), tr("Other Colour"));
    // A cancelled dialog returns an invalid colour; then nothing is emitted and the old colour
    // stays.
    if (chosen.isValid()) {
        emit colourChosen(chosen);
    }
}

// Checking the button unchecks the previous tool through the group. No clicked signal comes from
// this, so toolChosen is not emitted.
void MarkupToolBar::setTool(MarkupTool tool) {
    if (MarkupBarButton* button = toolButtons_.value(tool)) {
        button->setChecked(true);
    }
}

void MarkupToolBar::setMarkStyle(const MarkupStyle& style, bool enabled) {
    // colour_ must be set first, since showChosenColour compares the palette with it.
    colour_ = style.color;
    showChosenColour();
    for (MarkupBarButton* swatch : swatches_) {
        swatch->setEnabled(enabled);
    }
    customColour_->setEnabled(enabled);
    colourMenuButton_->setEnabled(enabled);
    size_ = style.size;
    for (auto [size, button] : sizeButtons_.asKeyValueRange()) {
        // In an exclusive group the checked button ignores setChecked(false) and gives way once
        // another is checked. The result is therefore the same in whichever order the map gives
        // the sizes.
        button->setChecked(size == style.size);
        button->setEnabled(enabled);
        sizeActions_.value(size)->setChecked(size == style.size);
    }
    sizeMenuButton_->setEnabled(enabled);
    update();
    // The menu buttons paint colour_ and size_ directly, and Qt cannot know that these have
    // changed.
    colourMenuButton_->update();
    sizeMenuButton_->update();
}

// Brings the swatches, the custom button and the menu actions in line with colour_. The index `i`
// means the same colour in paletteColors(), swatches_ and colourActions_, so a change to one order
// must be made to all three.
void MarkupToolBar::showChosenColour() {
    const QList<QColor> colours = MarkupStyle::paletteColors();
    bool known = false;
    for (qsizetype i = 0; i < swatches_.size(); ++i) {
        const bool chosen = colours.at(i) == colour_;
        known = known || chosen;
        swatches_.at(i)->setChecked(chosen);
        colourActions_.at(i)->setChecked(chosen);
    }
    // A valid colour outside the palette counts as custom. An invalid one leaves everything
    // unchecked.
    const bool custom = !known && colour_.isValid();
    customColour_->setChecked(custom);
    colourActions_.last()->setChecked(custom);
}

void MarkupToolBar::setHistoryState(bool canUndo, bool canRedo) {
    undo_->setEnabled(canUndo);
    redo_->setEnabled(canRedo);
}

QAbstractButton* MarkupToolBar::toolButton(MarkupTool tool) const {
    return toolButtons_.value(tool);
}

// An index out of range gives null.
QAbstractButton* MarkupToolBar::swatchButton(int index) const {
    return swatches_.value(index);
}

QAbstractButton* MarkupToolBar::customColourButton() const {
    return customColour_;
}

QAbstractButton* MarkupToolBar::sizeButton(MarkupStrokeSize size) const {
    return sizeButtons_.value(size);
}

QAbstractButton* MarkupToolBar::colourMenuButton() const {
    return colourMenuButton_;
}

QMenu* MarkupToolBar::colourMenu() const {
    return colourMenuButton_->menu();
}

QAbstractButton* MarkupToolBar::sizeMenuButton() const {
    return sizeMenuButton_;
}

QMenu* MarkupToolBar::sizeMenu() const {
    return sizeMenuButton_->menu();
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

// Fills the full rectangle, as the opaque attribute asks, and then draws a line one pixel high
// along the bottom edge.
void MarkupToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(QRect(0, height() - 1, width(), 1),
                     Palette::text(Palette::TextLevel::quaternary, palette()));
}

/*
 * Shows the state of a desktop key binding as text, with a button that toggles it and a line for
 * what went wrong. All state comes from the shortcut service and is read again after a press, on
 * the service's change signal and on each show. The problem text is separate: only a press sets or
 * clears it, so a refresh leaves it standing. Colours are applied apart from the texts, again on
 * each palette change.
 */
#include "views/common/DesktopShortcutControl.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "services/ShortcutService.h"
#include "views/common/GlassButton.h"
#include "views/common/Palette.h"
#include "views/common/Typography.h"

DesktopShortcutControl::DesktopShortcutControl(ShortcutService& service, Qt::Alignment alignment,
                                               int pixelSize, QWidget* parent)
    : QWidget(parent),
      service_(service),
      linePerSentence_(alignment.testFlag(Qt::AlignHCenter)),
      description_(new QLabel(this)),
      button_(new GlassButton({}, GlassButton::Style::glass, Palette::Colour::blue, this)),
      problem_(new QLabel(this)) {
    for (QLabel* label : {description_, problem_}) {
        label->setFont(Typography::systemFont(pixelSize));
        // Centred on a page, each sentence is a line of its own, as the
        // page's other texts are written; in the settings they wrap.
        label->setWordWrap(!linePerSentence_);
        label->setAlignment(alignment);
    }
    button_->setSymbol(QStringLiteral("keyboard"));
    button_->setFont(Typography::systemFont(pixelSize));
    problem_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(description_);
    layout->addWidget(button_, 0, alignment);
    layout->addWidget(problem_);

    connect(button_, &QAbstractButton::clicked, this, [this] {
        // An empty result means there is no problem to show and hides the line left by an earlier
        // press.
        const QString problem = service_.toggleDesktopKeyBinding();
        problem_->setText(shown(problem));
        problem_->setVisible(!problem.isEmpty());
        refresh();
    });
    connect(&service_, &ShortcutService::desktopKeyBindingChanged, this,
            &DesktopShortcutControl::refresh);
    applyColours();
    refresh();
}

QString DesktopShortcutControl::description() const {
    return description_->text();
}

QString DesktopShortcutControl::problem() const {
    // Asks whether the label itself was hidden, not whether it is on screen, so a problem is
    // reported even while the whole control is out of view.
    return problem_->isHidden() ? QString() : problem_->text();
}

QString DesktopShortcutControl::shown(QString text) const {
    if (linePerSentence_) {
        // "One. Two." becomes two lines; the last full stop has no space after it and adds no
        // empty line. Any other full stop followed by a space breaks the line as well.
        text.replace(QStringLiteral(". "), QStringLiteral(".\n"));
    }
    return text;
}

void DesktopShortcutControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void DesktopShortcutControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The labels carry colours of their own, which would otherwise stay those of the old
        // palette.
        applyColours();
    }
}

void DesktopShortcutControl::refresh() {
    description_->setText(shown(service_.desktopKeyBindingDescription()));
    const QString action = service_.desktopKeyBindingAction();
    button_->setText(action);
    button_->setAccessibleName(action);
    // An empty action means there is nothing to offer, so the button goes and the description
    // stays.
    button_->setVisible(!action.isEmpty());
    button_->updateGeometry();
}

void DesktopShortcutControl::applyColours() {
    const auto colourLabel = [this](QLabel* label, const QColor& colour) {
        // Changes one role in a copy of the label's palette and leaves its other roles as they
        // are.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    };
    colourLabel(description_, Palette::text(Palette::TextLevel::secondary, palette()));
    colourLabel(problem_, Palette::colour(Palette::Colour::red, palette()));
}

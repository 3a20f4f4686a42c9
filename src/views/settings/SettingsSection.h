#pragma once

#include <QWidget>

class QBoxLayout;
class QVBoxLayout;
class TextLine;

// One group of a settings form: an optional header above a rounded box whose
// rows are divided by hairlines. The box is drawn faintly over the window's
// glass, so the glass shows through it.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 10;
    static constexpr int rowInset = 12;
    static constexpr int rowMinimumHeight = 34;

    explicit SettingsSection(const QString& header = {}, QWidget* parent = nullptr);

    // The layout of a tab of the settings: sections stacked top to bottom
    // with the form's margins and spacing.
    static QVBoxLayout* formLayout(QWidget* tab);

    // Empty for a section without a header.
    QString header() const;
    // Where the rounded box lies in the section.
    QRect boxRect() const;

    // Adds a row below the others; the section takes the widget.
    void addRow(QWidget* row);
    // A row laid out left to right, vertically centred.
    QBoxLayout* addRowLayout();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLine* header_ = nullptr;
    QWidget* box_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

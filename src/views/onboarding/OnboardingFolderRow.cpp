#include "views/onboarding/OnboardingFolderRow.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>

#include "views/common/GlassPainter.h"
#include "views/common/Palette.h"
#include "views/common/SymbolLabel.h"
#include "views/common/TextLine.h"
#include "views/common/Typography.h"

OnboardingFolderRow::OnboardingFolderRow(QWidget* parent)
    : QWidget(parent), name_(new TextLine({}, Palette::TextLevel::primary, this)) {
    name_->setFont(Typography::systemFont(namePixelSize, QFont::Medium));
    name_->setElideMode(Qt::ElideRight);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(spacing);
    layout->addWidget(
        new SymbolLabel(QStringLiteral("folder.fill"), symbolSize, Palette::Colour::blue, this));
    // The name takes the room there is; what it does not use stays empty
    // before the check mark.
    layout->addWidget(name_, 1);
    layout->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), symbolSize,
                                      Palette::Colour::green, this));
}

void OnboardingFolderRow::setFolder(const QUrl& folder) {
    folder_ = folder;
    name_->setText(folderName());
    // The whole path, for when the name alone does not say enough.
    name_->setToolTip(folder.isLocalFile() ? QDir::toNativeSeparators(folder.toLocalFile())
                                           : folder.toDisplayString());
}

QString OnboardingFolderRow::folderName() const {
    if (!folder_.isLocalFile()) {
        return folder_.fileName();
    }
    const QString path = QDir::cleanPath(folder_.toLocalFile());
    const QString name = QFileInfo(path).fileName();
    // The root folder has no last part: its path is its name.
    return name.isEmpty() ? path : name;
}

void OnboardingFolderRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green = Palette::colour(Palette::Colour::green, palette());
    QColor fill = green;
    fill.setAlphaF(0.06);
    QColor border = green;
    border.setAlphaF(0.15);
    const QRectF box = rect();
    painter.fillPath(GlassPainter::roundedRect(box, cornerRadius), fill);
    // The border lies inside the box.
    painter.setPen(QPen(border, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(
        GlassPainter::roundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius - 0.25));
}

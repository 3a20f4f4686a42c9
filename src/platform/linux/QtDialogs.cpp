#include "platform/linux/QtDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

// The suffix the panel adds when the user types a name without one: the
// suggested name's own, else the file type's usual one.
QString defaultSuffixFor(const Dialogs::SavePanelRequest& request) {
    const QString suggested = QFileInfo(request.suggestedFileName).suffix();
    if (!suggested.isEmpty()) {
        return suggested;
    }
    return QMimeDatabase().mimeTypeForName(request.mimeType).preferredSuffix();
}

}  // namespace

std::optional<QString> QtDialogs::runSavePanel(const SavePanelRequest& request) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setMimeTypeFilters({request.mimeType});
    dialog.setDefaultSuffix(defaultSuffixFor(request));
    dialog.setDirectory(startingFolder());
    dialog.selectFile(request.suggestedFileName);
    // Replacing an existing file is confirmed by the panel (Qt's default), and
    // the panel may create folders (it is not read-only).
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Captures are saved from floating panels: the dialog must not open behind them.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return std::nullopt;
    }
    lastChosenFolder_ = QFileInfo(chosen.first()).absolutePath();
    return chosen.first();
}

QString QtDialogs::startingFolder() const {
    if (lastChosenFolder_ && QFileInfo(*lastChosenFolder_).isDir()) {
        return *lastChosenFolder_;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::homePath();
}

#include "views/capture/CapturePreviewGlassView.h"

#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHideEvent>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>

#include "platform/Dialogs.h"
#include "platform/FileManager.h"
#include "platform/Scheduler.h"
#include "platform/TemporaryDirectory.h"
#include "platform/Workspace.h"
#include "services/CaptureService.h"
#include "services/CapturedImageMimeData.h"
#include "services/SaveService.h"
#include "views/capture/PreviewActionButton.h"
#include "views/capture/PreviewThumbnailButton.h"

namespace {

const QString openTip = QStringLiteral("Open in Image Viewer");
// The thumbnail also names what its menu holds.
const QString thumbnailTip =
    QStringLiteral("Open in Image Viewer\nRight-click: Markup…, Pin, Copy Text");
// The picture that follows the pointer during a drag, at most this wide.
constexpr int dragPictureWidth = 160;

}  // namespace

CapturePreviewGlassView::CapturePreviewGlassView(CaptureService& captureService,
                                                 CaptureResult result,
                                                 std::function<void()> onDismiss,
                                                 Facilities facilities, bool translucent,
                                                 QWidget* parent)
    : QWidget(parent),
      captureService_(captureService),
      result_(std::move(result)),
      onDismiss_(std::move(onDismiss)),
      platform_(facilities),
      translucent_(translucent),
      barGlass_(translucent, GlassPainter::floatingBarShadows()) {
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setAccessibleName(QStringLiteral("Capture preview"));

    actions_ = {
        actionButton(QStringLiteral("eye"), openTip,
                     [this] {
                         cancelAutoDismiss();
                         openInPreview();
                     }),
        actionButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Save As"),
                     [this] {
                         cancelAutoDismiss();
                         captureService_.saveAs();
                     }),
        actionButton(QStringLiteral("pencil"), QStringLiteral("Rename"),
                     [this] {
                         cancelAutoDismiss();
                         rename();
                     }),
        actionButton(QStringLiteral("trash"), QStringLiteral("Delete"),
                     [this] {
                         captureService_.deleteFile();
                         onDismiss_();
                     }),
        actionButton(QStringLiteral("xmark"), QStringLiteral("Close"), [this] { onDismiss_(); }),
    };

    const QImage thumbnail = result_.image() ? result_.image()->thumbnail() : QImage();
    thumbnail_ = new PreviewThumbnailButton(thumbnail, result_.displayName(), translucent_, this);
    thumbnail_->setToolTip(thumbnailTip);
    connect(thumbnail_, &QAbstractButton::clicked, this, [this] {
        cancelAutoDismiss();
        openInPreview();
    });
    connect(thumbnail_, &PreviewThumbnailButton::dragRequested, this,
            &CapturePreviewGlassView::dragCaptureOut);
    thumbnail_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(thumbnail_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        showThumbnailMenu(thumbnail_->mapToGlobal(position));
    });

    // No minimum size: on a small screen the panel is smaller than the card,
    // which stays centred in it and loses its edges.
    layoutChildren();

    dragRunner_ = [](QDrag& drag) { return drag.exec(Qt::CopyAction, Qt::CopyAction); };
}

CapturePreviewGlassView::~CapturePreviewGlassView() {
    cancelAutoDismiss();
}

void CapturePreviewGlassView::showThumbnailMenu(QPoint globalPosition) {
    // The menu is a window of its own that goes when it closes: the card may
    // close while it is open, so it keeps what its actions need.
    delete thumbnailMenu_.data();
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    CaptureService& service = captureService_;
    const CaptureResult capture = result_;
    menu->addAction(QStringLiteral("Markup…"), menu,
                    [&service, capture] { service.openMarkup(capture); });
    menu->addAction(QStringLiteral("Pin"), menu,
                    [&service, capture] { service.pinCapture(capture); });
    // The card, when still up, waits for the text to say it was copied.
    QAction* copyText =
        menu->addAction(QString(), menu, [&service, capture] { service.copyText(capture); });
    // Reading takes a moment: the item says so meanwhile, also while the menu is open.
    const auto showReading = [copyText, &service, id = capture.id()] {
        const bool reading = service.isReadingText(id);
        copyText->setText(reading ? QStringLiteral("Reading Text…") : QStringLiteral("Copy Text"));
        copyText->setEnabled(!reading);
    };
    showReading();
    connect(&service, &CaptureService::readingTextChanged, copyText, showReading);
    thumbnailMenu_ = menu;
    menu->popup(globalPosition);
}

void CapturePreviewGlassView::showNotice(const QString& notice) {
    delete noticeTask_;
    noticeTask_ = nullptr;
    cancelAutoDismiss();
    thumbnail_->setNotice(notice);
}

void CapturePreviewGlassView::showNoticeBriefly(const QString& notice) {
    showNotice(notice);
    QObject* task = new QObject(this);
    noticeTask_ = task;
    platform_.scheduler.runAfter(noticeDuration, task, [this, task] {
        noticeTask_ = nullptr;
        task->deleteLater();
        thumbnail_->setNotice(QString());
    });
    if (!hovered_ && !heldOpen_) {
        scheduleAutoDismiss();
    }
}

QList<PreviewActionButton*> CapturePreviewGlassView::actionButtons() const {
    return {actions_.begin(), actions_.end()};
}

QRect CapturePreviewGlassView::actionBarRect() const {
    const QPoint content((width() - contentSize.width()) / 2,
                         (height() - contentSize.height()) / 2);
    const int stackHeight =
        actionBarSize.height() + stackSpacing + PreviewThumbnailButton::thumbnailSize.height();
    return {content + QPoint((contentSize.width() - actionBarSize.width()) / 2,
                             (contentSize.height() - stackHeight) / 2),
            actionBarSize};
}

QRect CapturePreviewGlassView::thumbnailRect() const {
    const QRect bar = actionBarRect();
    const QSize size = PreviewThumbnailButton::thumbnailSize;
    return {QPoint((width() - size.width()) / 2, bar.top() + bar.height() + stackSpacing), size};
}

QPainterPath CapturePreviewGlassView::glassShape() const {
    QPainterPath shapes = GlassPainter::capsule(QRectF(actionBarRect()));
    shapes.addPath(
        GlassPainter::roundedRect(QRectF(thumbnailRect()), PreviewThumbnailButton::cornerRadius));
    return shapes;
}

PreviewActionButton* CapturePreviewGlassView::actionButton(const QString& icon, const QString& tip,
                                                           std::function<void()> action) {
    auto* button = new PreviewActionButton(icon, tip, this);
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

void CapturePreviewGlassView::holdOpen(bool held) {
    if (heldOpen_ == held) {
        return;
    }
    heldOpen_ = held;
    setHovered(hovered_);
}

void CapturePreviewGlassView::setHovered(bool hovered) {
    hovered_ = hovered;
    if (dragging_) {
        return;
    }
    if (heldOpen_) {
        cancelAutoDismiss();
        return;
    }
    if (hovered) {
        cancelAutoDismiss();
    } else {
        scheduleAutoDismiss();
    }
}

void CapturePreviewGlassView::scheduleAutoDismiss() {
    cancelAutoDismiss();
    // The delayed job belongs to this object: deleting it cancels the job.
    QObject* task = new QObject(this);
    autoDismissTask_ = task;
    platform_.scheduler.runAfter(autoDismissDelay, task, [this, task] {
        autoDismissTask_ = nullptr;
        task->deleteLater();
        if (!hovered_ && !heldOpen_) {
            onDismiss_();
        }
    });
}

void CapturePreviewGlassView::cancelAutoDismiss() {
    delete autoDismissTask_;
    autoDismissTask_ = nullptr;
}

void CapturePreviewGlassView::openInPreview() {
    std::optional<QString> path = savedFilePath();
    if (!path) {
        path = writeTemporaryPreviewImage();
    }
    if (!path) {
        return;
    }
    platform_.workspace.openInImageViewer(*path);
}

std::optional<QString> CapturePreviewGlassView::savedFilePath() const {
    if (!result_.savedURL()) {
        return std::nullopt;
    }
    QString path = result_.savedURL()->toLocalFile();
    // Renamed from this card since: the capture's file is under its new name.
    const auto& current = captureService_.currentResult();
    if (!platform_.fileManager.exists(path) && current && current->id() == result_.id() &&
        current->savedURL()) {
        path = current->savedURL()->toLocalFile();
    }
    if (!platform_.fileManager.exists(path)) {
        return std::nullopt;
    }
    return path;
}

std::unique_ptr<QMimeData> CapturePreviewGlassView::makeDragData() {
    if (!result_.image()) {
        return nullptr;
    }
    std::optional<QString> path = savedFilePath();
    if (!path) {
        path = writeTemporaryPreviewImage();
    }
    std::optional<QUrl> file;
    if (path) {
        file = QUrl::fromLocalFile(*path);
    }
    return std::make_unique<CapturedImageMimeData>(result_.image(), std::move(file));
}

void CapturePreviewGlassView::dragCaptureOut() {
    std::unique_ptr<QMimeData> carried = makeDragData();
    if (!carried) {
        return;
    }
    // The card stays where it is and does not close while the drag lasts.
    cancelAutoDismiss();
    dragging_ = true;
    QPointer<CapturePreviewGlassView> alive(this);
    // The drag belongs to the service: the card may be taken down while it
    // lasts (a new capture from the command line replaces it).
    auto* drag = new QDrag(&captureService_);
    drag->setMimeData(carried.release());
    const QImage thumbnail = result_.image()->thumbnail();
    if (!thumbnail.isNull()) {
        const qreal ratio = devicePixelRatioF();
        QImage picture = thumbnail.scaledToWidth(
            qMin(qRound(dragPictureWidth * ratio), thumbnail.width()), Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        const QSizeF shown = picture.deviceIndependentSize();
        drag->setPixmap(QPixmap::fromImage(std::move(picture)));
        // Held by its middle, as the thumbnail was.
        drag->setHotSpot(QPoint(qRound(shown.width() / 2), qRound(shown.height() / 2)));
    }
    // Run from a copy: the card, and its runner with it, may go meanwhile.
    const DragRunner runner = dragRunner_;
    const Qt::DropAction action = runner(*drag);
    drag->deleteLater();
    if (!alive) {
        return;
    }
    dragging_ = false;
    if (action != Qt::IgnoreAction) {
        onDismiss_();
        return;
    }
    setHovered(rect().contains(mapFromGlobal(QCursor::pos())));
}

std::optional<QString> CapturePreviewGlassView::writeTemporaryPreviewImage() {
    if (temporaryPreviewPath_) {
        return temporaryPreviewPath_;
    }
    if (!result_.image()) {
        return std::nullopt;
    }
    const std::optional<QByteArray> png =
        SaveService::imageData(*result_.image(), ImageFormat::png);
    if (!png) {
        return std::nullopt;
    }
    const std::optional<QString> directory = platform_.temporaryDirectory.path();
    if (!directory) {
        return std::nullopt;
    }
    const QString folder = QDir(*directory).filePath(TemporaryDirectory::previewFolderName);
    if (!platform_.fileManager.createDirectory(folder)) {
        return std::nullopt;
    }
    // The name may hold anything an earlier Save As allowed: it must stay one
    // file name inside the folder.
    const QString fileName =
        SaveService::sanitizedFilename(result_.displayName()) + QStringLiteral(".png");
    const QString path = QDir(folder).filePath(fileName);
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath()) {
        return std::nullopt;
    }
    if (!platform_.fileManager.writeReplacing(path, *png)) {
        return std::nullopt;
    }
    temporaryPreviewPath_ = path;
    captureService_.keepViewerCopy(result_.id(), path);
    return path;
}

void CapturePreviewGlassView::rename() {
    const Dialogs::TextFieldAlert alert{QStringLiteral("Rename Screenshot"),
                                        QStringLiteral("Enter a new filename."),
                                        QStringLiteral("Rename"),
                                        QStringLiteral("Cancel"),
                                        result_.displayName(),
                                        renameFieldSize};
    // The card may be taken down while the alert is up: keep what the answer needs.
    CaptureService& service = captureService_;
    const QUuid id = result_.id();
    const std::optional<QString> newName = platform_.dialogs.runTextFieldAlert(alert);
    if (!newName) {
        return;
    }
    // A capture made while the alert was up is not the one the name was typed for.
    if (service.currentResult() && service.currentResult()->id() == id) {
        service.rename(*newName);
    }
}

void CapturePreviewGlassView::layoutChildren() {
    const QRect bar = actionBarRect();
    int x = bar.left() + actionBarInset;
    const int y = bar.top() + actionBarInset;
    for (PreviewActionButton* button : actions_) {
        button->setGeometry(x, y, actionButtonSize, actionButtonSize);
        x += actionButtonSize + actionSpacing;
    }
    thumbnail_->move(thumbnailRect().topLeft() - thumbnail_->thumbnailRect().topLeft());
}

void CapturePreviewGlassView::clipWindowToShapes() {
    if (translucent_) {
        return;
    }
    // Without a compositor the window's clear parts would be black: cut them away.
    GlassPainter::clipWindowTo(*this, glassShape());
}

void CapturePreviewGlassView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    barGlass_.paint(painter, GlassPainter::capsule(QRectF(actionBarRect())), palette());
}

void CapturePreviewGlassView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
    clipWindowToShapes();
}

void CapturePreviewGlassView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    clipWindowToShapes();
    // The window manager may hide and show the panel on its own; only our own
    // showing and taking down count.
    if (!event->spontaneous()) {
        scheduleAutoDismiss();
    }
}

void CapturePreviewGlassView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        cancelAutoDismiss();
    }
}

void CapturePreviewGlassView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void CapturePreviewGlassView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

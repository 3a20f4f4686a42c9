#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "models/CaptureResult.h"
#include "views/common/GlassPainter.h"
#include "views/common/GlassSurface.h"

class CaptureService;
class Dialogs;
class QDrag;
class QMimeData;
class FileManager;
class PreviewActionButton;
class PreviewThumbnailButton;
class Scheduler;
class TemporaryDirectory;
class Workspace;

// The card shown after a capture: the thumbnail with the capture's name, and
// above it a glass bar of five actions (open in the image viewer, save as,
// rename, delete, close). It works on its own copy of the capture, closes
// itself 4 s after it appears unless the pointer rests on it or a drag of the
// thumbnail is under way, and owns the one temporary file it may write for the
// viewer or a drag.
class CapturePreviewGlassView : public QWidget, public GlassSurface {
    Q_OBJECT

public:
    struct Facilities {
        Scheduler& scheduler;
        Dialogs& dialogs;
        Workspace& workspace;
        TemporaryDirectory& temporaryDirectory;
        FileManager& fileManager;
    };

    static constexpr std::chrono::milliseconds autoDismissDelay{4000};
    // How long a notice (Text copied) shows in place of the capture's name.
    static constexpr std::chrono::milliseconds noticeDuration{2000};
    // The card's glass shapes fill this, centred in the panel.
    static constexpr QSize contentSize{316, 270};
    static constexpr int stackSpacing = 10;
    static constexpr int actionButtonSize = 40;
    static constexpr int actionSpacing = 4;
    static constexpr int actionBarInset = 6;
    static constexpr QSize actionBarSize{
        5 * actionButtonSize + 4 * actionSpacing + 2 * actionBarInset,
        actionButtonSize + 2 * actionBarInset};
    // The rename alert's text field.
    static constexpr QSize renameFieldSize{260, 24};

    CapturePreviewGlassView(CaptureService& captureService, CaptureResult result,
                            std::function<void()> onDismiss, Facilities facilities,
                            bool translucent, QWidget* parent = nullptr);
    ~CapturePreviewGlassView() override;

    const CaptureResult& result() const { return result_; }
    bool isHovered() const { return hovered_; }
    bool autoDismissPending() const { return autoDismissTask_ != nullptr; }
    const std::optional<QString>& temporaryPreviewPath() const { return temporaryPreviewPath_; }

    // Where the action bar's capsule and the thumbnail lie in the card.
    QRect actionBarRect() const;
    QRect thumbnailRect() const;
    // The action bar's capsule and the thumbnail's rounded rectangle.
    QPainterPath glassShape() const override;
    // Left to right: open, save as, rename, delete, close.
    QList<PreviewActionButton*> actionButtons() const;
    PreviewThumbnailButton* thumbnailButton() const { return thumbnail_; }
    // The thumbnail's menu (Pin, Copy Text), at a point on the screen.
    void showThumbnailMenu(QPoint globalPosition);
    QMenu* thumbnailMenu() const { return thumbnailMenu_; }
    // Shows `notice` in place of the capture's name until the next one; the
    // card stays up meanwhile.
    void showNotice(const QString& notice);
    // Shows `notice` for noticeDuration, then the name again; the card goes
    // by itself again from now on.
    void showNoticeBriefly(const QString& notice);

    // What a drag of the thumbnail carries: the picture, and the capture's
    // file (its private copy when it was not saved). Null without a picture.
    std::unique_ptr<QMimeData> makeDragData();
    // Runs a drag to its end and tells what the drop did; tests replace it.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }
    bool isDragging() const { return dragging_; }
    // While held (its capture is open in the markup window), the card does
    // not close by itself; released, it goes back to its own delay.
    void holdOpen(bool held);
    bool isHeldOpen() const { return heldOpen_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PreviewActionButton* actionButton(const QString& icon, const QString& tip,
                                      std::function<void()> action);
    void setHovered(bool hovered);
    void scheduleAutoDismiss();
    void cancelAutoDismiss();
    void openInPreview();
    void dragCaptureOut();
    // The capture's saved file as it is named now, when it is still there.
    std::optional<QString> savedFilePath() const;
    std::optional<QString> writeTemporaryPreviewImage();
    void rename();
    void layoutChildren();
    void clipWindowToShapes();

    CaptureService& captureService_;
    CaptureResult result_;
    std::function<void()> onDismiss_;
    Facilities platform_;
    bool translucent_;
    GlassPainter barGlass_;

    std::optional<QString> temporaryPreviewPath_;
    // The pending auto-dismiss: deleting it cancels the delayed job.
    QObject* autoDismissTask_ = nullptr;
    // The pending end of a brief notice, as autoDismissTask_.
    QObject* noticeTask_ = nullptr;
    bool hovered_ = false;
    bool dragging_ = false;
    bool heldOpen_ = false;
    DragRunner dragRunner_;

    std::array<PreviewActionButton*, 5> actions_{};
    PreviewThumbnailButton* thumbnail_ = nullptr;
    QPointer<QMenu> thumbnailMenu_;
};

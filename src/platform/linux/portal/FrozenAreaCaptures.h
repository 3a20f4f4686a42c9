#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CaptureTool.h"
#include "platform/linux/portal/AreaSelector.h"
#include "platform/linux/portal/ScreenshotOutput.h"

class PanelWindowHints;

// Area captures where only a picture of the whole desktop can be had: the
// picture is shown, frozen, over the screens, and the part the user picks on
// it becomes the output file.
class FrozenAreaCaptures final {
public:
    // How the user picks the area.
    struct Selection {
        // The bounding box of all screens in logical coordinates: what the
        // picture of the whole desktop shows.
        std::function<QRect()> layout;
        // A new selector for each Area capture.
        std::function<std::unique_ptr<AreaSelector>()> newSelector;
    };
    // Our overlay, over the union of the screens' geometries; with one
    // screen, managed by the compositor and given the keyboard through
    // `hints` when given.
    static Selection overlaySelection(PanelWindowHints* hints = nullptr);

    explicit FrozenAreaCaptures(Selection selection);
    ~FrozenAreaCaptures();
    FrozenAreaCaptures(const FrozenAreaCaptures&) = delete;
    FrozenAreaCaptures& operator=(const FrozenAreaCaptures&) = delete;

    // The bounding box of all screens now.
    QRect layout() const;

    // What the capture tool's arguments ask of an area capture besides the
    // mode: an area to take instead of picking one ("--region X,Y,W,H"), and
    // a file for the area taken ("--selection-file FILE").
    struct AreaRequest {
        std::optional<QRect> region;
        QString selectionPath;
    };
    static AreaRequest areaRequestFrom(const QStringList& arguments);

    // Shows `picture` of the whole desktop for the user to pick an area of;
    // the completion gets the outcome once the user has picked or given up.
    // Answers at once (with the outcome) when there is no screen to pick on,
    // or when the request names the area.
    std::optional<ScreenshotOutcome> start(QImage picture, QString outputPath,
                                           CaptureTool::Completion completion,
                                           AreaRequest request = {});

    // Closes every selector without calling its completion.
    void clear();

private:
    struct Pending {
        quint64 id = 0;
        std::unique_ptr<AreaSelector> selector;
        QImage picture;
        QRect layout;
        QString outputPath;
        CaptureTool::Completion completion;
        QString selectionPath;
    };

    void answered(quint64 id, std::optional<QRect> logicalRect);
    static ScreenshotOutcome take(const Pending& pending, const QRect& logicalRect);
    // Writes the area taken for the app, once the picture is written.
    static void saveSelection(const QRect& logicalRect, const QString& path);

    Selection selection_;
    std::vector<Pending> pending_;
    quint64 lastId_ = 0;
};

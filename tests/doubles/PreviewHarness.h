#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include "CaptureServiceHarness.h"
#include "app/FloatingPanel.h"
#include "views/capture/CapturePreviewGlassView.h"

// A capture service whose captures go straight into the pipeline, so each one
// shows its preview card. Saved files land in the fake Desktop/Clipwren.
struct PreviewHarness : CaptureServiceHarness {
    static inline const QString saveFolder = QStringLiteral("/home/user/Desktop/Clipwren");

    PreviewHarness() {
        fakes.fileManager.directories.insert(QStringLiteral("/home/user/Desktop"));
        settings.setCaptureSound(false);
    }

    // One capture through the pipeline; its colour tells captures apart.
    void capture(Qt::GlobalColor colour = Qt::darkCyan, QSize size = QSize(64, 40)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        service.handleCapturedImage(CapturedImage::fromImage(image));
        // The recent list takes its changes from the main queue.
        fakes.scheduler.runPending();
    }

    CapturePreviewGlassView* card() const {
        FloatingPanel* panel = service.previewWindow();
        return panel ? qobject_cast<CapturePreviewGlassView*>(panel->contentView()) : nullptr;
    }

    // Panels and cards taken down are deleted from the event loop.
    static void deleteTakenDownWindows() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static int visiblePreviewPanels() {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() &&
                widget->windowTitle() == QStringLiteral("Clipwren Preview")) {
                ++count;
            }
        }
        return count;
    }
};

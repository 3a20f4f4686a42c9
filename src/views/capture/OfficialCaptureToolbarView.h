#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "models/CaptureMode.h"
#include "views/common/GlassPainter.h"
#include "views/common/GlassSurface.h"

class CaptureService;
class ToolbarModeButton;

// The content of the capture toolbar panel: the three capture modes as buttons
// in one row on a glass capsule. It observes the capture service's selected
// mode, marks that button, and asks the service to capture when one is pressed.
class OfficialCaptureToolbarView : public QWidget, public GlassSurface {
    Q_OBJECT

public:
    // The row's geometry: three buttons, the gaps between them, and the inset
    // of the row inside its capsule.
    static constexpr int buttonWidth = 118;
    static constexpr int buttonHeight = 40;
    static constexpr int buttonSpacing = 4;
    static constexpr int rowInset = 6;
    static constexpr QSize contentSize{3 * buttonWidth + 2 * buttonSpacing + 2 * rowInset,
                                       buttonHeight + 2 * rowInset};

    OfficialCaptureToolbarView(CaptureService& captureService, bool translucent,
                               QWidget* parent = nullptr);

    // Where the glass capsule lies, centred in the view.
    QRect contentRect() const;
    QPainterPath glassShape() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ToolbarModeButton* toolbarModeButton(const QString& title, const QString& systemImage,
                                         bool isSelected, std::function<void()> action);
    void showSelectedMode();
    void layoutButtons();
    void clipWindowToCapsule();

    struct ModeButton {
        CaptureMode mode;
        ToolbarModeButton* button;
    };

    CaptureService& captureService_;
    bool translucent_;
    GlassPainter glass_;
    std::array<ModeButton, 3> buttons_{};
};

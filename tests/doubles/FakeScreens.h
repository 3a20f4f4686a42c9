#pragma once

#include "platform/Screens.h"

// Screens and a pointer placed by the test. The main screen follows the
// desktop's rule: the one under the pointer, else the first.
class FakeScreens : public Screens {
public:
    std::optional<ScreenGeometry> mainScreen() const override {
        for (const ScreenGeometry& screen : all) {
            if (screen.frame.contains(pointer)) {
                return screen;
            }
        }
        if (all.isEmpty()) {
            return std::nullopt;
        }
        return all.first();
    }
    QList<ScreenGeometry> screens() const override { return all; }
    QPoint pointerLocation() const override { return pointer; }

    QList<ScreenGeometry> all{{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)}};
    QPoint pointer{100, 100};
};

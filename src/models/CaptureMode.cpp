/*
 * Turns a mode into its text and back; the way back compares against rawValue() for each entry of
 * allCases, so a new mode needs both a case and an entry.
 */
#include "models/CaptureMode.h"

namespace CaptureModes {

QString rawValue(CaptureMode mode) {
    switch (mode) {
        case CaptureMode::area:
            return QStringLiteral("Area");
        case CaptureMode::window:
            return QStringLiteral("Window");
        case CaptureMode::fullScreen:
            return QStringLiteral("Full Screen");
    }
    return {};
}

std::optional<CaptureMode> fromRawValue(const QString& text) {
    for (const CaptureMode mode : allCases) {
        if (rawValue(mode) == text) {
            return mode;
        }
    }
    return std::nullopt;
}

}  // namespace CaptureModes

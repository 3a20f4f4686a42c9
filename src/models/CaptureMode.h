#pragma once

#include <QString>
#include <array>
#include <optional>

// What the capture tool is asked to capture. The raw value is the mode's text
// form and its identity.
enum class CaptureMode { area, window, fullScreen };

namespace CaptureModes {

inline constexpr std::array<CaptureMode, 3> allCases{CaptureMode::area, CaptureMode::window,
                                                     CaptureMode::fullScreen};

QString rawValue(CaptureMode mode);
// Exactly "Area", "Window" or "Full Screen"; anything else is no mode.
std::optional<CaptureMode> fromRawValue(const QString& text);

}  // namespace CaptureModes

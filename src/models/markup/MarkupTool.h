#pragma once

#include <QString>
#include <optional>

// The tools of the markup window. Each has a key of its own.
enum class MarkupTool {
    select,       // V: select, move, resize
    arrow,        // A
    line,         // L
    rectangle,    // R
    ellipse,      // E
    pen,          // P
    highlighter,  // H: translucent, drawn under the other marks
    text,         // T
    step,         // N: numbered badges
    pixelate,     // X
    crop,         // C
};

// The tool a key (a Qt::Key, no modifiers) chooses; nothing for other keys.
std::optional<MarkupTool> markupToolForKey(int key);
// The key that chooses the tool, as shown ("A").
QString markupToolKeyText(MarkupTool tool);
// The tool's name as shown ("Arrow").
QString markupToolTitle(MarkupTool tool);
// A stable name for stored settings ("arrow").
QString markupToolSettingsName(MarkupTool tool);
// Whether the tool makes marks that keep a colour and a stroke size.
bool markupToolHasStyle(MarkupTool tool);

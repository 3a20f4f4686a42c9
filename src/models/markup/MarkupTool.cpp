/*
 * Answers questions about the tools from one constant table: a key is looked up by its code, the
 * texts by the tool through a shared search. Whether a tool has a style is decided apart from the
 * table, in a switch, so a new tool needs both a row and a case. Nothing here changes state, so
 * calls can come in any order.
 */
#include "models/markup/MarkupTool.h"

#include <Qt>

namespace {

struct ToolEntry {
    MarkupTool tool;
    // Compared with the pressed key, while keyText is separate text; change both together.
    int key;
    const char* keyText;
    const char* title;
    const char* settingsName;
};

// One row per tool, in toolbar order.
constexpr ToolEntry tools[] = {
    {MarkupTool::select, Qt::Key_V, "V", "Select", "select"},
    {MarkupTool::arrow, Qt::Key_A, "A", "Arrow", "arrow"},
    {MarkupTool::line, Qt::Key_L, "L", "Line", "line"},
    {MarkupTool::rectangle, Qt::Key_R, "R", "Rectangle", "rectangle"},
    {MarkupTool::ellipse, Qt::Key_E, "E", "Ellipse", "ellipse"},
    {MarkupTool::pen, Qt::Key_P, "P", "Pen", "pen"},
    {MarkupTool::highlighter, Qt::Key_H, "H", "Highlighter", "highlighter"},
    {MarkupTool::text, Qt::Key_T, "T", "Text", "text"},
    {MarkupTool::step, Qt::Key_N, "N", "Step", "step"},
    {MarkupTool::pixelate, Qt::Key_X, "X", "Pixelate", "pixelate"},
    {MarkupTool::crop, Qt::Key_C, "C", "Crop", "crop"},
};

// Null when no row has the tool; the three text lookups turn that into an empty string.
const ToolEntry* entryFor(MarkupTool tool) {
    for (const ToolEntry& entry : tools) {
        if (entry.tool == tool) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// The first match wins, so a key used in two rows would never reach the later tool.
std::optional<MarkupTool> markupToolForKey(int key) {
    for (const ToolEntry& entry : tools) {
        if (entry.key == key) {
            return entry.tool;
        }
    }
    return std::nullopt;
}

QString markupToolKeyText(MarkupTool tool) {
    const ToolEntry* entry = entryFor(tool);
    return entry ? QString::fromLatin1(entry->keyText) : QString();
}

QString markupToolTitle(MarkupTool tool) {
    const ToolEntry* entry = entryFor(tool);
    return entry ? QString::fromLatin1(entry->title) : QString();
}

QString markupToolSettingsName(MarkupTool tool) {
    const ToolEntry* entry = entryFor(tool);
    return entry ? QString::fromLatin1(entry->settingsName) : QString();
}

bool markupToolHasStyle(MarkupTool tool) {
    // Without a default label, compilers can warn when a new tool has no case.
    switch (tool) {
        case MarkupTool::arrow:
        case MarkupTool::line:
        case MarkupTool::rectangle:
        case MarkupTool::ellipse:
        case MarkupTool::pen:
        case MarkupTool::highlighter:
        case MarkupTool::text:
        case MarkupTool::step:
            return true;
        case MarkupTool::select:
        case MarkupTool::pixelate:
        case MarkupTool::crop:
            return false;
    }
    return false;
}

/*
 * Reads sway's JSON replies into window rectangles and output descriptions. For windows, it goes
 * from outputs to their shown workspaces and walks each workspace recursively, sorting views into
 * three layers that are then joined front to back. The output list is flat and is filtered in one
 * pass, which the search for the focused output reuses. Missing or mistyped JSON values fall back
 * to defaults, so a malformed reply gives fewer or no results instead of an error.
 */
#include "platform/linux/sway/SwayTree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Missing members count as 0, so a node without a rectangle gives an empty one, which collect
// leaves out.
QRect rectOf(const QJsonValue& value) {
    const QJsonObject rect = value.toObject();
    return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                 rect.value(QLatin1String("width")).toInt(),
                 rect.value(QLatin1String("height")).toInt());
}

QString stringOf(const QJsonObject& node, const char* key) {
    return node.value(QLatin1String(key)).toString();
}

// A view has a client behind it; split containers have none.
bool isView(const QJsonObject& node) {
    const QString type = stringOf(node, "type");
    if (type != QLatin1String("con") && type != QLatin1String("floating_con")) {
        return false;
    }
    return node.contains(QLatin1String("pid")) || node.value(QLatin1String("app_id")).isString() ||
           node.value(QLatin1String("window_properties")).isObject();
}

// The views of one subtree by layer: fullscreen lies in front of floating, and floating in front
// of tiled.
struct Stack {
    QList<QRect> fullscreen;
    QList<QRect> floating;  // front to back
    QList<QRect> tiled;
};

// Walks depth first and adds to the stack. The floating flag is handed down unchanged through
// "nodes" and becomes true below "floating_nodes". Hidden or empty views are skipped, but their
// children are still visited.
void collect(const QJsonObject& node, bool floating, Stack& stack) {
    if (isView(node)) {
        const QRect rect = rectOf(node.value(QLatin1String("rect")));
        if (node.value(QLatin1String("visible")).toBool(false) && !rect.isEmpty()) {
            if (node.value(QLatin1String("fullscreen_mode")).toInt(0) != 0) {
                stack.fullscreen.append(rect);
            } else if (floating) {
                stack.floating.prepend(rect);  // later siblings are drawn above
            } else {
                stack.tiled.append(rect);
            }
        }
    }
    // A floating container's children float with it.
    for (const QJsonValue& child : node.value(QLatin1String("nodes")).toArray()) {
        collect(child.toObject(), floating, stack);
    }
    for (const QJsonValue& child : node.value(QLatin1String("floating_nodes")).toArray()) {
        // The flag is true for this whole subtree, so inner.tiled stays empty and only the other
        // two lists are merged. If container A holds a1 and a2 and a later container B holds b1,
        // the floating list becomes b1, a2, a1.
        Stack inner;
        collect(child.toObject(), true, inner);
        stack.fullscreen += inner.fullscreen;
        // Each floating container lies above the ones before it.
        stack.floating = inner.floating + stack.floating;
    }
}

}  // namespace

QList<QRect> SwayTree::visibleWindows(const QJsonDocument& tree) {
    QList<QRect> windows;
    for (const QJsonValue& outputValue : tree.object().value(QLatin1String("nodes")).toArray()) {
        const QJsonObject output = outputValue.toObject();
        // "__i3" holds the scratchpad's workspace, which is never shown.
        if (stringOf(output, "type") != QLatin1String("output") ||
            stringOf(output, "name") == QLatin1String("__i3") ||
            !output.value(QLatin1String("active")).toBool(true)) {
            continue;
        }
        // sway 1.7 marks no workspace of the tree visible: the output names
        // the one it shows.
        const QString shown = stringOf(output, "current_workspace");
        for (const QJsonValue& workspaceValue : output.value(QLatin1String("nodes")).toArray()) {
            const QJsonObject workspace = workspaceValue.toObject();
            // A boolean "visible" decides by itself; only without one is the workspace's name
            // compared with the output's current one.
            const QJsonValue visible = workspace.value(QLatin1String("visible"));
            const bool isShown =
                visible.isBool() ? visible.toBool() : stringOf(workspace, "name") == shown;
            if (stringOf(workspace, "type") != QLatin1String("workspace") || !isShown) {
                continue;
            }
            // A fresh stack for each workspace keeps its layers together, so the front-to-back
            // order holds within a workspace, and workspaces follow one another in tree order.
            Stack stack;
            collect(workspace, false, stack);
            windows += stack.fullscreen + stack.floating + stack.tiled;
        }
    }
    return windows;
}

QList<SwayTree::Output> SwayTree::activeOutputs(const QJsonDocument& outputs) {
    QList<Output> result;
    for (const QJsonValue& value : outputs.array()) {
        const QJsonObject output = value.toObject();
        // Here a missing "active" means inactive, while visibleWindows takes it as active.
        if (!output.value(QLatin1String("active")).toBool(false)) {
            continue;
        }
        Output entry;
        entry.name = stringOf(output, "name");
        entry.rect = rectOf(output.value(QLatin1String("rect")));
        entry.scale = output.value(QLatin1String("scale")).toDouble(1.0);
        // Keeps the scale above zero, so that it can be divided by; a missing one is already 1.
        if (entry.scale <= 0) {
            entry.scale = 1;
        }
        entry.focused = output.value(QLatin1String("focused")).toBool(false);
        result.append(entry);
    }
    return result;
}

std::optional<SwayTree::Output> SwayTree::focusedOutput(const QJsonDocument& outputs) {
    // The first focused output wins. One that is focused but not active is never seen here, as
    // activeOutputs has dropped it.
    for (const Output& output : activeOutputs(outputs)) {
        if (output.focused) {
            return output;
        }
    }
    return std::nullopt;
}

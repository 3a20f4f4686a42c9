/*
 * Tests how SwayTree turns sway's JSON into the rectangles of the windows on show, front to back,
 * and into a list of outputs. The JSON is written out in the tests, so no sway or socket is
 * needed. Window and output lists are compared whole and in order, so a window too many, one
 * missing or two swapped would each fail.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRect>

#include "QtPrinters.h"
#include "platform/linux/sway/SwayTree.h"

namespace {

// A slip in a JSON literal is reported here. Without the check it would give an empty document and
// so no windows, and a case that expects none would pass for the wrong reason.
QJsonDocument json(const char* text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document;
}

// Trees as sway writes them, cut down to the fields that matter. sway 1.7 names
// the shown workspace on its output; a workspace may also say itself whether it is visible.
TEST(SwayTreeTest, VisibleWindowsFrontToBack) {
    struct Case {
        const char* name;
        const char* tree;
        QList<QRect> windows;
    };
    // In the first tree the splitv container has no pid and is no window, while the view with a
    // null app_id is one. Floating windows come out in reverse: pid 5, then pid 4, then the tiled
    // pid 1. In the third tree pid 1 says it is visible, but it is on workspace 1 while the output
    // shows 2, so it is dropped; in the fourth pid 7 is dropped because its workspace says visible
    // false. In the last, an empty rect and an absent one give no window.
    const Case cases[] = {
        {"nested containers: views only, split containers are not windows",
         R"({
          "type": "root", "nodes": [
            {"type": "output", "name": "__i3", "nodes": [
              {"type": "workspace", "name": "__i3_scratch", "nodes": [], "floating_nodes": [
                {"type": "floating_con", "pid": 9, "app_id": "hidden", "visible": false,
                 "rect": {"x": 10, "y": 10, "width": 100, "height": 100}}]}]},
            {"type": "output", "name": "HEADLESS-1", "active": true, "current_workspace": "1",
             "nodes": [
              {"type": "workspace", "name": "1", "fullscreen_mode": 1, "floating_nodes": [],
               "nodes": [
                {"type": "con", "pid": 1, "app_id": "foot", "visible": true,
                 "rect": {"x": 0, "y": 0, "width": 800, "height": 900}},
                {"type": "con", "layout": "splitv", "visible": true,
                 "rect": {"x": 800, "y": 0, "width": 800, "height": 900}, "nodes": [
                  {"type": "con", "pid": 2, "app_id": null,
                   "window_properties": {"class": "XTerm"}, "visible": true,
                   "rect": {"x": 800, "y": 0, "width": 800, "height": 450}},
                  {"type": "con", "pid": 3, "app_id": "b", "visible": true,
                   "rect": {"x": 800, "y": 450, "width": 800, "height": 450}}]}]}]}]})",
         {QRect(0, 0, 800, 900), QRect(800, 0, 800, 450), QRect(800, 450, 800, 450)}},
        {"floating above tiled, the later floating on top, a shown scratchpad window",
         R"({
          "type": "root", "nodes": [
            {"type": "output", "name": "HEADLESS-1", "active": true, "current_workspace": "3",
             "nodes": [
              {"type": "workspace", "name": "3",
               "nodes": [{"type": "con", "pid": 1, "app_id": "a", "visible": true,
                          "rect": {"x": 0, "y": 0, "width": 1600, "height": 900}}],
               "floating_nodes": [
                 {"type": "floating_con", "pid": 4, "app_id": "dialog", "visible": true,
                  "rect": {"x": 100, "y": 100, "width": 300, "height": 200}},
                 {"type": "floating_con", "pid": 5, "app_id": "scratch", "visible": true,
                  "scratchpad_state": "changed",
                  "rect": {"x": 200, "y": 150, "width": 400, "height": 300}}]}]}]})",
         {QRect(200, 150, 400, 300), QRect(100, 100, 300, 200), QRect(0, 0, 1600, 900)}},
        {"hidden workspace and tabbed siblings left out",
         R"({
          "type": "root", "nodes": [
            {"type": "output", "name": "HEADLESS-1", "active": true, "current_workspace": "2",
             "nodes": [
              {"type": "workspace", "name": "1", "floating_nodes": [], "nodes": [
                {"type": "con", "pid": 1, "app_id": "a", "visible": true,
                 "rect": {"x": 0, "y": 0, "width": 1600, "height": 900}}]},
              {"type": "workspace", "name": "2", "floating_nodes": [], "nodes": [
                {"type": "con", "layout": "tabbed", "nodes": [
                  {"type": "con", "pid": 2, "app_id": "b", "visible": false,
                   "rect": {"x": 0, "y": 0, "width": 1600, "height": 900}},
                  {"type": "con", "pid": 3, "app_id": "c", "visible": true,
                   "rect": {"x": 0, "y": 0, "width": 1600, "height": 900}}]}]}]}]})",
         {QRect(0, 0, 1600, 900)}},
        {"fullscreen first, on the second output in layout coordinates; workspaces that "
         "say themselves whether they are visible",
         R"({
          "type": "root", "nodes": [
            {"type": "output", "name": "HEADLESS-1", "active": true, "nodes": [
              {"type": "workspace", "name": "1", "visible": true, "floating_nodes": [], "nodes": [
                {"type": "con", "pid": 1, "app_id": "a", "visible": true,
                 "rect": {"x": 0, "y": 0, "width": 1600, "height": 900}}]},
              {"type": "workspace", "name": "4", "visible": false, "floating_nodes": [], "nodes": [
                {"type": "con", "pid": 7, "app_id": "d", "visible": true,
                 "rect": {"x": 0, "y": 0, "width": 1600, "height": 900}}]}]},
            {"type": "output", "name": "HEADLESS-2", "active": true, "nodes": [
              {"type": "workspace", "name": "2", "visible": true,
               "nodes": [
                 {"type": "con", "pid": 2, "app_id": "behind", "visible": false,
                  "rect": {"x": 1600, "y": 0, "width": 640, "height": 720}},
                 {"type": "con", "pid": 3, "app_id": "video", "visible": true,
                  "fullscreen_mode": 1,
                  "rect": {"x": 1600, "y": 0, "width": 1280, "height": 720}}],
               "floating_nodes": []}]}]})",
         {QRect(0, 0, 1600, 900), QRect(1600, 0, 1280, 720)}},
        {"empty and malformed",
         R"({"type": "root", "nodes": [
            {"type": "output", "name": "X", "current_workspace": "1", "nodes": [
              {"type": "workspace", "name": "1", "nodes": [
                {"type": "con", "pid": 1, "visible": true,
                 "rect": {"x": 0, "y": 0, "width": 0, "height": 0}},
                {"type": "con", "pid": 2, "visible": true}]}]}]})",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Between outputs the order is that of the tree: in the fourth case the window on
        // HEADLESS-1 comes before the fullscreen one on HEADLESS-2. The rects are in layout
        // coordinates already, so the x of 1600 is kept and no offset of the output is added.
        EXPECT_EQ(SwayTree::visibleWindows(json(c.tree)), c.windows);
    }
    // A caller whose request failed may pass an empty document; it gets an empty list.
    EXPECT_EQ(SwayTree::visibleWindows(QJsonDocument()), QList<QRect>());
}

TEST(SwayTreeTest, OutputsActiveAndFocused) {
    // The inactive output is in sway's list as well, with an empty rect and a scale of -1.0, so it
    // has to be filtered out by active before its values are used.
    const char* outputs = R"([
        {"name": "HEADLESS-1", "active": true, "focused": false, "scale": 1.0,
         "rect": {"x": 0, "y": 0, "width": 1600, "height": 900}},
        {"name": "HDMI-A-1", "active": false, "focused": false, "scale": -1.0,
         "rect": {"x": 0, "y": 0, "width": 0, "height": 0}},
        {"name": "HEADLESS-2", "active": true, "focused": true, "scale": 2.0,
         "rect": {"x": 1600, "y": 0, "width": 1280, "height": 720}}])";

    // The two active outputs in the order of the input; the second starts at x = 1600, where the
    // first ends.
    const QList<SwayTree::Output> expected{
        {"HEADLESS-1", QRect(0, 0, 1600, 900), 1.0, false},
        {"HEADLESS-2", QRect(1600, 0, 1280, 720), 2.0, true},
    };
    EXPECT_EQ(SwayTree::activeOutputs(json(outputs)), expected);
    EXPECT_EQ(SwayTree::focusedOutput(json(outputs)), expected[1]);

    const char* noneFocused = R"([{"name": "A", "active": true, "focused": false,
        "rect": {"x": 0, "y": 0, "width": 10, "height": 10}}])";
    // No focus means no answer, even with just one active output to choose from.
    EXPECT_EQ(SwayTree::focusedOutput(json(noneFocused)), std::nullopt);
    // This JSON has no scale field: a missing one reads as 1.0.
    EXPECT_EQ(SwayTree::activeOutputs(json(noneFocused)).value(0).scale, 1.0);
}

}  // namespace

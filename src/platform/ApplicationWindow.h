#pragma once

// One top-level window of this program, as the code that steps aside for a
// system prompt sees it. A handle keeps answering after its window is gone.
class ApplicationWindow {
public:
    virtual ~ApplicationWindow() = default;

    virtual bool isVisible() const = 0;
    // 0 normal, 3 floating, 25 status: a higher level lies above a lower one.
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    // Sends the window behind the other windows.
    virtual void orderBack() = 0;
};

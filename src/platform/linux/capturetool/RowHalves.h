#pragma once

#include <functional>

// Runs work over rows [0, rows) as two halves, the upper one on a second
// thread. Converting and filtering a capture touch every byte of tens of
// megabytes once; on a machine with two cores that is half the wait.
class RowHalves {
public:
    using Work = std::function<void(int firstRow, int endRow)>;
    static void run(int rows, const Work& work);
};

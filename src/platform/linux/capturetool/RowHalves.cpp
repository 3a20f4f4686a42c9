/*
 * Splits a range of rows between a new thread and the caller, and returns or throws only after
 * both halves have ended.
 */
#include "RowHalves.h"

#include <exception>
#include <system_error>
#include <thread>

namespace {

// Below this, starting a thread costs more than it saves.
constexpr int rowsWorthSplitting = 64;

}  // namespace

void RowHalves::run(int rows, const Work& work) {
    if (rows < rowsWorthSplitting || std::thread::hardware_concurrency() < 2) {
        work(0, rows);
        return;
    }
    // An odd count leaves the extra row to the caller: 101 rows become [0, 50) and [50, 101).
    const int middle = rows / 2;
    std::exception_ptr upperFailure;
    std::thread upper;
    try {
        upper = std::thread([&] {
            try {
                work(0, middle);
            } catch (...) {
                upperFailure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: do it all here.
        work(0, rows);
        return;
    }
    std::exception_ptr lowerFailure;
    try {
        work(middle, rows);
    } catch (...) {
        lowerFailure = std::current_exception();
    }
    // Joining comes before any rethrow: the thread uses this function's locals, and destroying a
    // joinable std::thread terminates the program.
    upper.join();
    if (upperFailure) {
        std::rethrow_exception(upperFailure);
    }
    if (lowerFailure) {
        std::rethrow_exception(lowerFailure);
    }
}

#pragma once

// How a faked desktop answers a permission question: granted from the start,
// never granted, granted once it has been asked a number of times (the user
// went to the settings meanwhile), or refused for good when prompted.
struct FakePermissionAnswer {
    bool granted = true;
    // When set (>= 0): the answer turns true on this many-th check.
    int grantedAfterChecks = -1;
    // The user declines the prompt: nothing ever grants it.
    bool refused = false;
    int checks = 0;

    static FakePermissionAnswer notGranted() { return {false, -1, false, 0}; }
    static FakePermissionAnswer grantedAfter(int checks) { return {false, checks, false, 0}; }
    static FakePermissionAnswer refusedByUser() { return {false, -1, true, 0}; }

    bool check() {
        ++checks;
        if (refused) {
            return false;
        }
        if (grantedAfterChecks >= 0 && checks >= grantedAfterChecks) {
            granted = true;
        }
        return granted;
    }
};

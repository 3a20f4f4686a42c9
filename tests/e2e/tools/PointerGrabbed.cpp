// Answers, for the end-to-end tests, whether some client holds the pointer
// grab on $DISPLAY: exit 0 if one does, 1 if none does, 2 without a server.
#include <cstdio>

#include "x11/PointerGrabProbe.h"

int main() {
    const PointerGrabProbe probe;
    if (!probe.connected()) {
        std::fprintf(stderr, "pointer-grabbed: cannot connect to the X server\n");
        return 2;
    }
    return probe.heldElsewhere() ? 0 : 1;
}

#include "app/ClipwrenApp.h"
#include "models/BitmapAllocation.h"

int main(int argc, char** argv) {
    // Before anything is allocated: screenshot-sized blocks must not stay in
    // malloc arenas once freed.
    BitmapAllocation::returnLargeBlocksToTheSystem();
    return ClipwrenApp::run(argc, argv);
}

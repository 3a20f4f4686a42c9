#include "app/ClipwrenApp.h"

int main(int argc, char** argv) {
    return ClipwrenApp::run(argc, argv);
}

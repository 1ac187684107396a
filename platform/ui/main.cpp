#include "platform/ui/app.h"

int main(int argc, char** argv) {
    return platform::RunApplication(argc, argv);
}

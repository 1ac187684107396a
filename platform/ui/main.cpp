/*
 * Prepares the process first, then runs the application, whose result becomes the exit code.
 */
#include "platform/process/process.h"
#include "platform/ui/app.h"

int main(int argc, char** argv) {
    platform::PrepareProcess();
    return platform::RunApplication(argc, argv);
}

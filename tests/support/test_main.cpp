// The main of every test program: Google Test with unbuffered output, so that a
// test that ends the process still leaves its lines in the log of the run.
#include <gtest/gtest.h>
#include <stdio.h>
#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
#ifdef _WIN32
    // Returning would end the process through the C runtime's exit, and under
    // Wine a process leaves the server before the Unix side's exit handlers
    // run (the GL driver joins its threads there); the server kills a process
    // still running half a second later, so on a loaded machine a program
    // whose tests all passed ends killed. Everything the tests wrote is in its
    // files by now (Morva writes through the system, the output is unbuffered
    // and the report is closed), so the program ends here with its status.
    fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), (UINT)status);
#endif
    return status;
}

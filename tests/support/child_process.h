// Tests that end their process (ExitWithError) run as a child: this program
// started again with a filter naming one test and an environment variable set,
// in a directory of its own, so that the parent reads the exit code and the
// child's Log.txt.
#pragma once
#include <windows.h>
#include <string>

// The exit code of a child that did not end within its time: it is ended.
const DWORD ChildTimedOut = 0xC0DE0001;

struct ChildResult {
    DWORD ExitCode = 0;
    std::string Log;   // the bytes of the child's Log.txt
};

// Runs the test `filter` (as --gtest_filter takes it) of this program with
// `variable` set to "1", in the subdirectory `directory` of the current one.
// A child still running after timeoutMs is ended with ChildTimedOut.
ChildResult RunTestInChild(const char *filter, const char *variable, const char *directory, DWORD timeoutMs = 120000);

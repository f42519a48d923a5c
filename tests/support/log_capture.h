// Tests that read Log.txt: the log started in the test's working directory,
// with time stamps off unless a test wants them, and the debugger output caught.
#pragma once
#include <string>

struct LogCapture {
    LogCapture(bool timeStamps = false);
    ~LogCapture();
    std::string File() const;      // the bytes of Log.txt
    std::string Text() const;      // the same with its CR LF line ends read as the texts' own "\n"
    std::string Debugger() const;  // what went to the debugger output
    void Clear();                  // empties both
};

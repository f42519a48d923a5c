// CoreState: what the core itself keeps, apart from the lock and the tracked
// memory (core/lock.h, core/memory.h). The window's SystemState keeps the rest.
// Start (InitSystem) clears both records but keeps the fields listed in
// MORVA_CORE_SETTINGS here, as SystemState keeps its settings.
#pragma once
#include <stdint.h>
#include <string.h>

struct SystemReport {
    char OsText[256];
    char DirectXText[256];   // left empty
    char CpuName[256];
    int CpuSpeedMhz;
    double TotalPhysicalMb;  // stored by InitSystem
    double AvailablePhysicalMb;
    char VideoCardName[512]; // filled by the DirectDraw start
    char VideoCardDriver[512];
    uint32_t FreeVideoMemory;   // bytes, filled by the DirectDraw start
    uint32_t TotalVideoMemory;
};

struct LogState {
    int LogOff;              // setting: no log file and no debugger copy
    int LogDatedName;        // setting: "Log<date>.txt"
    int LogNoTimeStamp;      // setting
    char LogFileName[256];   // relative to StartDirectory
    int LogIndent;
    int LogLineOpen;         // the last text did not end its line
    uint32_t LogStartTime;   // timeGetTime when the file was started
};

struct CoreState {
    SystemReport Report;

    // Facts of the system report.
    int DirectXVersion;
    int OsVersionCode;
    int CpuHasMmx;
    int CpuHasSse;
    int CpuHasSse2;
    int TscAvailable;
    uint64_t TscTicksPerSecond;

    // The performance counter, read by start and InitSystem.
    int HasPerformanceCounter;
    int64_t PerformanceFrequency;

    // Start and end.
    int LibraryStarted;
    int StartInProgress;
    int ComStarted;        // 1 while COM is started by InitCom

    LogState Log;
    char StartDirectory[260];  // current at start; the log file lives there

    // Settings a caller may set before start, read below the window.
    int UserWindow;          // MainWindow is the caller's: the log makes no file, texts go to the debugger
    int UsePlainFileAccess;  // start installs the plain file set, not the archive-aware one
};

extern CoreState Core;

// The fields that start keeps over its clear, one line each.
#define MORVA_CORE_SETTINGS(X) \
    X(Report) \
    X(DirectXVersion) \
    X(OsVersionCode) \
    X(CpuHasMmx) \
    X(CpuHasSse) \
    X(CpuHasSse2) \
    X(TscAvailable) \
    X(TscTicksPerSecond) \
    X(StartInProgress) \
    X(ComStarted) \
    X(Log.LogOff) \
    X(Log.LogDatedName) \
    X(Log.LogNoTimeStamp) \
    X(Log.LogFileName) \
    X(Log.LogStartTime) \
    X(StartDirectory) \
    X(UserWindow) \
    X(UsePlainFileAccess)

// Zeroes a state record except its settings: the record is copied aside whole
// (arrays included) and `putBack` copies the kept fields from that copy.
template <class Record, class PutBack>
void ClearKeepingSettings(Record &record, PutBack putBack)
{
    static Record kept;
    memcpy(&kept, &record, sizeof record);
    memset(&record, 0, sizeof record);
    putBack(kept);
}

// Zeroes CoreState except the fields of MORVA_CORE_SETTINGS.
void ClearCoreStateKeepingSettings();

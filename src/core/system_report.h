// The system report written once per start: library version, Windows version,
// processor and its instruction sets, kept in SystemReport and CoreState.
#pragma once

int LogSystemInfo();
// Ends the timer period the report began (at end, and when a start fails).
void EndSystemReportTimerPeriod();

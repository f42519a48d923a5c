// The test-only entry that starts a vibration, which nothing in the library
// does: the request, the power (0 to 10000), the duration in milliseconds
// (below 0: endless), elapsed 0 and the timers counting from now; then applied.
#pragma once

int StartJoypadVibration(int padNumber, int power, int durationMs);

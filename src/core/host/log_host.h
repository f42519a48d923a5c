// What the host form of the log has written since the last clear (native tests).
#pragma once
const char *HostLogText();
void ClearHostLog();

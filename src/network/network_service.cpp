#include "network/network_service.h"

// Downloads join the connections later; until then there are none to step.
int InitHttp() { return 0; }
int EndHttp() { return 0; }
int StepAllDownloads() { return 0; }

// The test-only entry that forces one capture method (1 to 5): the batch is
// sent and the scene ended as the capture does, then only that method runs,
// and the remembered methods are left as they are.
#pragma once

struct GraphRecord;

int CaptureWithMethod(int method, int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag);

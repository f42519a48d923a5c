// HTTP/1.0 downloads stepped from the message step: each download is a slot
// with a raw connection and a small machine for GET, POST or HEAD, its body
// going to an open file or to a memory block made for the caller. Also the URL
// splitting and percent-encoding, the response line readers, and two text
// formatters for sizes and durations.
#pragma once
#include "network/network.h"
#include <stdint.h>

const int HttpSlotCount = 100;
const int HttpHostSize = 128;
const int HttpPathSize = 256;
const int HttpFileNameSize = 128;
const int HttpLineSize = 256;  // a line is at most 254 bytes, its CR included, plus its LF
const int HttpFileBufferSize = 4096;
// A Content-Length above this is taken as unknown: it never sizes a block,
// and a memory body of unknown length never grows past it.
const int64_t HttpMaxContentLength = 256 * 1024 * 1024;
const int HttpFirstGrowth = 4096;  // the first block of a memory body of unknown length

enum HttpMethod { HttpGet = 0, HttpPost = 1, HttpHead = 2 };
enum HttpDestination { HttpToFile = 0, HttpToMemory = 1 };

struct HttpSlot {
    int Method;
    int Step;            // 0 to 4 (HEAD: 0 to 3)
    int Result;          // -1 running, 0 done, 2 failed
    int Detail;          // -1; 0 status not 200 or 404, 1 status 404, 2 no memory, 3 connection ended early
    NetWorkHandle Connection;
    int Destination;
    void *File;          // the file the body is written to; null when none
    void **MemoryTarget; // the caller's pointer that receives the body block
    int ContentLength;   // -1 while unknown
    int Received;
    int Capacity;        // bytes of the memory block, which grows as a body of unknown length arrives
    char Host[HttpHostSize];
    char Path[HttpPathSize];
    void *PostData;      // tracked memory owned by the slot
    int PostDataLength;
    int Port;
    // The request as formatted, and how much of it and of the POST data has
    // gone out: a request is sent again from there until all of it is out.
    char Request[HttpPathSize + HttpHostSize + 96];
    int RequestLength;
    int Sent;
    int LinesTaken;      // response lines taken: with Received and Step, what shows a step got somewhere
    // The start of a response line that has not ended yet, already taken off
    // the connection (Winsock may report no close while bytes wait unread).
    char LinePart[HttpLineSize];
    int LinePartLength;
};

struct HttpState {
    HttpSlot *Slots[HttpSlotCount];
    int Count;
    char ProxyHost[256];
    int ProxyPort;
    unsigned char GetBuffer[HttpFileBufferSize];
    unsigned char PostBuffer[HttpFileBufferSize];
};

extern HttpState Http;

int InitHttp();
int EndHttp();
int AllocDownloadSlot();
int FreeDownloadSlot(int index);
// Outputs may be null; host, path and file name take HttpHostSize,
// HttpPathSize and HttpFileNameSize bytes.
NetWorkHandle OpenDownloadConnection(const char *url, int useProxy, uint8_t *address, char *host, char *path,
                                     char *fileName, int *port);
int ParseDownloadUrl(const char *url, int useProxy, char *host, char *path, char *fileName, int *port);
int SplitUrl(const char *url, char *host, char *path, char *fileName, int *port);
// Encodes in place (the buffer must hold the length that measuring gives,
// plus its terminator) unless measureOnly; the encoded length either way.
int EncodeUrl(char *text, int mode, int measureOnly);
int ParseHttpStatusCode(const char *text);
// A whole line peeked at and taken, or -1 with nothing taken. The steps take
// their lines through the slot instead, which keeps a line begun.
int ReadNetWorkLine(NetWorkHandle handle, char *line);
int StepAllDownloads();
int StepDownload(int index);
int StepHttpGet(int index);
int StepHttpPost(int index);
int StepHttpHead(int index);
int FinishDownload(int index, int result, int detail);
int DeleteDownload(int index);
int DeleteAllDownloads();
// out takes at least 16 bytes; the unit letter 'G', 'M' or 'k'.
int FormatByteSize(int64_t count, char *out);
// out takes at least 64 bytes.
int FormatDuration(int milliseconds, char *out);

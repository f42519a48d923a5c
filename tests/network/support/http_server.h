// The server of the download tests: a thread on 127.0.0.1 that takes
// connections one after another, records each request (its header and, with
// a Content-Length, that many bytes after it) and plays a script of sends,
// pauses, closes and resets.
#pragma once
#include "loopback.h"
#include <atomic>
#include <string>
#include <thread>
#include <vector>

struct ServerStep {
    enum Kind { Send, Pause, Close, Reset } kind;
    std::string bytes;
    int ms = 0;
};

inline ServerStep Say(const std::string &bytes) { return {ServerStep::Send, bytes, 0}; }
inline ServerStep Wait(int ms) { return {ServerStep::Pause, "", ms}; }
inline ServerStep Hang() { return {ServerStep::Close, "", 0}; }
inline ServerStep Cut() { return {ServerStep::Reset, "", 0}; }

struct ScriptedServer {
    LoopbackPeer peer;
    std::vector<std::string> requests;
    std::atomic<int> served{0};
    std::thread thread;

    // readChunk > 0: the request is read that many bytes at a time with a
    // pause between (a slow reader, with a small receive buffer).
    explicit ScriptedServer(int readChunk = 0);
    ~ScriptedServer();
    // Serves `connections` connections with the same script each.
    void Serve(std::vector<ServerStep> script, int connections = 1);
    void Join();
    std::string Url(const std::string &path) const;

    int readChunk;
};

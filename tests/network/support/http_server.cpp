/*
 * Runs a scripted peer for download tests on its own thread: the constructor can shrink the
 * listener's receive buffer, and Serve plays the same script over each accepted connection in
 * turn. For each connection the thread accepts, records the request text, runs the steps, closes,
 * then counts the connection in `served`. `requests` is written only by the server thread, so read
 * it after Join, which also waits for any earlier Serve.
 */
#include "http_server.h"
#include <string.h>

ScriptedServer::ScriptedServer(int chunk) : readChunk(chunk)
{
    // Set on the listener so that connections accepted from it start with the small buffer, which
    // keeps the client's sends from piling up ahead of the slow reader.
    if (chunk > 0) {
        int size = chunk;
        setsockopt(peer.Listener, SOL_SOCKET, SO_RCVBUF, (const char *)&size, sizeof size);
    }
}

ScriptedServer::~ScriptedServer() { Join(); }

void ScriptedServer::Join()
{
    if (thread.joinable()) thread.join();
}

std::string ScriptedServer::Url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(peer.Port) + path;
}

// The request: up to the blank line, then the body its Content-Length names.
static std::string ReadRequest(SOCKET s, int chunk)
{
    // `end` is the offset just past the blank line, or npos while the header is incomplete. `need`
    // is `end` plus the body length.
    std::string r;
    size_t end = std::string::npos, need = 0;
    char b[65536];
    for (;;) {
        // Stops once the header and the named body are in. Extra bytes read past them stay in the
        // returned text.
        if (end != std::string::npos && r.size() >= need) return r;
        int k = recv(s, b, chunk > 0 ? chunk : (int)sizeof b, 0);
        // Zero or an error, including the 10 s receive timeout Accept sets, ends the read with
        // what came so far.
        if (k <= 0) return r;
        r.append(b, k);
        if (chunk > 0) Sleep(1);
        if (end == std::string::npos) {
            size_t crlf = r.find("\r\n\r\n"), lf = r.find("\n\n");
            // Takes whichever blank line comes first, CRLF CRLF or bare LF LF. For "GET /
            // HTTP/1.1\r\n\r\n", end is 18.
            end = crlf != std::string::npos && (lf == std::string::npos || crlf < lf) ? crlf + 4
                  : lf != std::string::npos                                          ? lf + 2
                                                                                      : std::string::npos;
            if (end != std::string::npos) {
                size_t at = r.find("Content-Length: ");
                // The header is matched case-sensitively, and only ahead of `end`. For example, a
                // 90-byte header with "Content-Length: 25" gives need = 115.
                need = end + (at != std::string::npos && at < end ? atoi(r.c_str() + at + 16) : 0);
            }
        }
    }
}

void ScriptedServer::Serve(std::vector<ServerStep> script, int connections)
{
    Join();
    thread = std::thread([this, script, connections] {
        for (int c = 0; c < connections; c++) {
            // A failed accept ends the thread without counting the connection.
            if (!peer.Accept()) return;
            requests.push_back(ReadRequest(peer.Conn, readChunk));
            for (const ServerStep &step : script) {
                switch (step.kind) {
                case ServerStep::Send:
                    peer.Send(step.bytes.data(), (int)step.bytes.size());
                    break;
                case ServerStep::Pause:
                    Sleep(step.ms);
                    break;
                case ServerStep::Close:
                    peer.Close();
                    break;
                case ServerStep::Reset:
                    peer.Reset();
                    break;
                }
            }
            // Also covers scripts with no Close or Reset step. After either of those it finds no
            // connection left to close.
            peer.Close();
            served++;
        }
    });
}

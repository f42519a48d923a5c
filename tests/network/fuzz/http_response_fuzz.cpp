// Fuzz target of a download's response path over a scripted connection: the
// input chooses the method and destination, the response bytes and how they
// arrive (segment sizes, steps between, a close or a reset, and whether the
// close shows at once or only once everything was read, as under Wine), and
// how much of the request each send takes. Checked: the request on the wire
// is a prefix of the one formatted, a finished download stays finished with
// its connection closed, a failed memory download has no block, a memory body
// never outgrows its length, a file never gets more than arrived, a step
// after the server's close or reset has shown ends the download, the close
// shows once what waits has been read, and nothing is left behind.
#include "support/download_entry.h"
#include "support/fake_sockets.h"
#include "core/memory.h"
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <string>

namespace {

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "model mismatch: %s\n", what);
        abort();
    }
}

const char *Starts[] = {
    "HTTP/1.0 200 OK\r\n", "HTTP/1.0 200 OK\r\nContent-Length: ", "HTTP/1.1 404 No\r\n\r\n", "", "HTTP/1.0 200 X\n\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FakeNetworkScope scope;
    FakeNetwork &fake = scope.Fake;
    fake.Hosts["127.0.0.1"] = {NetAddressFamilyInet, 4, {127, 0, 0, 1}};
    InitHttp();
    const int blocks = TrackedBlockCount();
    const int method = in.ConsumeIntegralInRange(0, 2);
    const bool toFile = in.ConsumeBool();
    fake.CloseAfterReads = in.ConsumeBool();
    std::string post = in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 300));
    FakeFile file;
    void *body = nullptr;
    int i = StartTestDownload("http://127.0.0.1:81/p", method, toFile ? file.Handle() : nullptr, &body, post.data(),
                              (int)post.size());
    Check(i == 0, "start");
    HttpSlot *slot = Http.Slots[i];
    NetSocket s = GetNetWorkRecord(slot->Connection)->Socket;
    const std::string expected = std::string("") + (method == HttpGet ? "GET " : method == HttpPost ? "POST " : "HEAD ");

    std::string response = Starts[in.ConsumeIntegralInRange(0, 4)];
    response += in.ConsumeRandomLengthString(4096);
    size_t delivered = 0;
    int finishedResult = -2;
    bool peerGone = false;
    for (int steps = 0; steps < 300 && in.remaining_bytes() > 0; steps++) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
        case 1: {
            size_t n = std::min<size_t>(in.ConsumeIntegralInRange(1, 600), response.size() - delivered);
            if (n && fake.Sockets.count(s)) fake.Deliver(s, response.data() + delivered, n);
            delivered += n;
            break;
        }
        case 2:
            if (fake.Sockets.count(s)) fake.At(s).SendCaps.push_back(in.ConsumeIntegralInRange(-1, 200));
            break;
        case 3:
            if (fake.Sockets.count(s) && !fake.At(s).PeerClosed) {
                if (in.ConsumeBool()) fake.ClosePeer(s);
                else fake.ResetPeer(s);
                peerGone = true;
            }
            break;
        default: {
            const bool closeShown =
                peerGone && (!fake.CloseAfterReads || !fake.Sockets.count(s) || fake.At(s).In.empty());
            PumpNetWorkWindow(1);
            StepAllDownloads();
            if (closeShown) Check(slot->Result != -1, "a download outlived its connection's close");
            break;
        }
        }
        if (fake.Sockets.count(s)) {
            const std::string out(fake.At(s).Out.begin(), fake.At(s).Out.end());
            Check(out.compare(0, expected.size(), expected, 0, std::min(out.size(), expected.size())) == 0,
                  "the request line");
            if (method == HttpPost && slot->RequestLength > 0) {
                std::string whole = std::string(slot->Request, slot->RequestLength) + post;
                Check(whole.compare(0, out.size(), out) == 0, "the request bytes");
            }
        }
        if (finishedResult != -2) Check(slot->Result == finishedResult, "a finished download changed");
        if (slot->Result != -1) {
            finishedResult = slot->Result;
            Check(slot->Connection == -1 && !slot->File && !slot->PostData, "a finished download holds resources");
            Check(slot->Result == 0 || slot->Result == 2, "result");
            if (slot->Result == 2) Check(body == nullptr, "a failed download kept its block");
        }
        if (!toFile && slot->ContentLength >= 0) Check(slot->Received <= slot->ContentLength, "received past the length");
        Check(file.Bytes.size() <= delivered, "the file got bytes that never arrived");
    }
    if (peerGone && slot->Result == -1) {
        // Nothing more arrives: each step sends, or reads at least a byte, until
        // nothing is left and the close shows.
        const FakeSocket &k = fake.At(s);
        for (size_t n = k.In.size() + k.SendCaps.size() + 3; n > 0 && slot->Result == -1; n--) {
            PumpNetWorkWindow(1);
            StepAllDownloads();
        }
        Check(slot->Result != -1, "a download never saw its connection's close");
    }
    Check(fake.RunawayPumps == 0, "a pump never found the queue empty");
    EndHttp();
    MV_FREE(body);  // a body block made for the caller is the caller's, done or deleted
    Check(TrackedBlockCount() == blocks, "a download left memory behind");
    return 0;
}

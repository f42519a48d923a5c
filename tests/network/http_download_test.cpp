// Downloads over scripted sockets: what is sent, how responses split anywhere
// are read, the failures and their details, and the lengths and URLs that
// must not size a block or reach a request.
#include "net_fixture.h"
#include "support/download_entry.h"

namespace {

using namespace std::string_literals;

struct DownloadTest : FakeNetTest {
    void SetUp() override
    {
        fake.Hosts["127.0.0.1"] = {NetAddressFamilyInet, 4, {127, 0, 0, 1}};
        InitHttp();
    }
    // EndHttp runs before the base teardown, so any download a test left running is ended while
    // the fixture's fake network is still in place.
    void TearDown() override
    {
        EndHttp();
        FakeNetTest::TearDown();
    }
    static HttpSlot *Slot(int i) { return Http.Slots[i]; }
    FakeSocket &Server(int i) { return fake.At(GetNetWorkRecord(Slot(i)->Connection)->Socket); }
    NetSocket ServerSocket(int i) { return GetNetWorkRecord(Slot(i)->Connection)->Socket; }
    void Respond(int i, const std::string &bytes) { fake.Deliver(ServerSocket(i), bytes.data(), bytes.size()); }
    // What the message step does for downloads.
    static void Steps(int n)
    {
        for (int k = 0; k < n; k++) {
            PumpNetWorkWindow(1);
            StepAllDownloads();
        }
    }
    // Everything the program has sent on that connection so far, as one string.
    std::string Request(int i) { return std::string(Server(i).Out.begin(), Server(i).Out.end()); }
};

const char *Url = "http://127.0.0.1:8080/p";

TEST_F(DownloadTest, RequestsGoOutByteForByte)
{
    FakeFile f;
    // The space and the '?' in the path come out as '+' and %3F in the request line below.
    int get = StartTestDownload("http://127.0.0.1:8080/a b?c", HttpGet, f.Handle(), nullptr);
    void *postBody = nullptr, *headBody = nullptr;
    int post = StartTestDownload(Url, HttpPost, nullptr, &postBody, "x=1&y", 5);
    int head = StartTestDownload("http://127.0.0.1/h", HttpHead, nullptr, &headBody);
    // A single step sends all three requests.
    Steps(1);
    // GET lines end in CRLF and carry a Host line with the port and Connection: close; the POST
    // and HEAD lines end in a bare LF, and the HEAD, whose URL has no port, gets no Host line.
    EXPECT_EQ(Request(get), "GET /a+b%3Fc HTTP/1.0\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(Request(post), "POST /p HTTP/1.0\nHost: 127.0.0.1:8080\nContent-Length: 5\n\nx=1&y");
    EXPECT_EQ(Request(head), "HEAD /h HTTP/1.0\n\n");
    // Port 80 is 0x0050; kept in network byte order and read as a 16-bit value on a little-endian
    // host, it shows as 0x5000.
    EXPECT_EQ(Server(head).PortNet, 0x5000) << "port 80";
    // Two downloads from one server have a connection each.
    EXPECT_NE(ServerSocket(post), ServerSocket(StartTestDownload(Url, HttpGet, f.Handle(), nullptr)));
}

TEST_F(DownloadTest, AFileBodyWithoutLengthEndsAtTheCloseWhereverItIsSeen)
{
    const std::string body = "body bytes without a length";
    const std::string response = "HTTP/1.0 200 OK\r\nServer: test\r\n\r\n" + body;
    // The close arrives either together with the response or only after the body has been read,
    // and both paths must end the same way.
    for (bool inLoop : {true, false}) {
        SCOPED_TRACE(inLoop ? "close seen inside the body loop" : "close seen between two steps");
        FakeFile f;
        int i = StartTestDownload(Url, HttpGet, f.Handle(), nullptr);
        Steps(1);
        Respond(i, response);
        if (inLoop) fake.ClosePeer(ServerSocket(i));
        Steps(3);  // status, one header line, the empty line and the body
        if (!inLoop) {
            // Without a close, the download sits at step 3 still running, because a body without a
            // length ends only at the close.
            EXPECT_EQ(Slot(i)->Result, -1);
            EXPECT_EQ(Slot(i)->Step, 3);
            fake.ClosePeer(ServerSocket(i));
            Steps(1);
        }
        EXPECT_EQ(Slot(i)->Result, 0);
        EXPECT_EQ(Slot(i)->Detail, -1);
        EXPECT_EQ(std::string(f.Bytes.begin(), f.Bytes.end()), body);
        EXPECT_EQ(f.Closes, 1);
        EXPECT_EQ(Slot(i)->Connection, -1);
        // Deleting frees the slot, so the second pass starts from the same state.
        DeleteDownload(i);
    }
}

// A line's end is looked for from the line's start, whatever part of it came
// first: the LF after a lead byte is that character's second byte.
TEST_F(DownloadTest, AMemoryBodyWithItsLengthArrivesWhateverTheSplits)
{
    for (const std::string &response :
         {"HTTP/1.0 200 OK\r\nContent-Type: x\r\nContent-Length: 10\r\n\r\n0123456789"s,
          "HTTP/1.0 200 \x81\n\r\nContent-Length: 10\r\n\r\n0123456789"s}) {
        SCOPED_TRACE(response);
        // Every cut point from 1 to size-1 is tried, including cuts inside a CRLF, inside the 0x81
        // line, and inside the body.
        for (size_t split = 1; split < response.size(); split++) {
            SCOPED_TRACE(split);
            void *body = nullptr;
            int i = StartTestDownload(Url, HttpGet, nullptr, &body);
            Steps(1);
            Respond(i, response.substr(0, split));
            Steps(4);
            Respond(i, response.substr(split));
            Steps(6);
            ASSERT_EQ(Slot(i)->Result, 0);
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(std::string((char *)body, 10), "0123456789");
            DeleteDownload(i);
            // Deleting does not free the caller's block, so the test frees it itself.
            EXPECT_NE(body, nullptr) << "a finished body stays with the caller";
            MV_FREE(body);
        }
    }
}

TEST_F(DownloadTest, AHeadEndsAtItsContentLengthLine)
{
    void *none = nullptr;
    int i = StartTestDownload(Url, HttpHead, nullptr, &none);
    Steps(1);
    Respond(i, "HTTP/1.0 200 OK\nServer: t\n\nContent-Length: 1234\nMore: x\n");
    Steps(2);  // the status line and one header line, then the empty line
    EXPECT_EQ(Slot(i)->Result, -1) << "one line a step; an empty line does not end it";
    Steps(1);
    EXPECT_EQ(Slot(i)->Result, 0);
    // The length is taken from a line that came after the empty line, because for a HEAD the empty
    // line does not end the header phase.
    EXPECT_EQ(Slot(i)->ContentLength, 1234);
}

TEST_F(DownloadTest, StatusLinesThatAreNot200FailOrWait)
{
    // A result of 2 means failed, with detail 1 for a 404 and 0 for the other bad status lines; -1
    // with detail -1 means still waiting. The logged column shows which failures write the
    // connection message, here only the GET ones.
    const struct {
        int method;
        std::string line;
        int result, detail;
        bool logged;
    } cases[] = {
        {HttpGet, "HTTP/1.0 404 Not Found\r\n", 2, 1, true},
        {HttpGet, "HTTP/1.0 500 Oops\r\n", 2, 0, true},
        {HttpPost, "HTTP/1.0 500 Oops\r\n", 2, 0, false},
        {HttpHead, "HTTP/1.0 404 Gone\r\n", 2, 1, false},
        {HttpGet, "HTTP/1.0200\r\n", 2, 0, true},          // no space
        {HttpGet, "HTTP/1.0 OK\r\n", 2, 0, true},          // no digits
        {HttpGet, "\r\n", 2, 0, true},                     // empty
        {HttpGet, std::string("\x01\xFE\x02", 3), -1, -1, false},          // binary, no line end: waits
        {HttpGet, std::string("HT\0TP 200\n", 10), -1, -1, false},         // the line's end lies past a NUL: waits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        log.Clear();
        // The body pointer starts non-null, so the check below proves the download wrote nullptr
        // back, both when it fails and while it still waits.
        void *body = (void *)1;
        int i = StartTestDownload(Url, c.method, nullptr, &body, "d", 1);
        Steps(1);
        Respond(i, c.line);
        Steps(3);
        EXPECT_EQ(Slot(i)->Result, c.result);
        EXPECT_EQ(Slot(i)->Detail, c.detail);
        EXPECT_EQ(log.Has("接続に失敗しました (戻り値:"), c.logged) << log.Text();
        EXPECT_EQ(body, nullptr);
        DeleteDownload(i);
    }
}

TEST_F(DownloadTest, HeaderNamesAreCaseExactAndLongLinesStall)
{
    void *body = nullptr;
    int lower = StartTestDownload(Url, HttpGet, nullptr, &body);
    FakeFile f;
    int longLine = StartTestDownload(Url, HttpGet, f.Handle(), nullptr);
    Steps(1);
    // A lower-case name is not matched, so the length stays unknown and the body is kept in a
    // block that grows.
    Respond(lower, "HTTP/1.0 200 OK\r\ncontent-length: 5\r\n\r\nhello");
    // The header line is "X-Long: " (8 bytes) plus 250 x's plus CRLF, 260 bytes in all, which is
    // over the 254 limit, so it stays at step 2 and the file gets nothing.
    Respond(longLine, "HTTP/1.0 200 OK\r\nX-Long: " + std::string(250, 'x') + "\r\n\r\nbody");
    Steps(10);
    EXPECT_EQ(Slot(lower)->ContentLength, -1) << "no length was taken";
    ASSERT_NE(body, nullptr) << "a body of unknown length grows as it comes";
    EXPECT_EQ(Slot(lower)->Received, 5);
    EXPECT_EQ(std::string((char *)body, 5), "hello");
    EXPECT_EQ(Slot(lower)->Result, -1) << "its end is the close";
    EXPECT_EQ(Slot(longLine)->Result, -1);
    EXPECT_EQ(Slot(longLine)->Step, 2) << "a line over 254 bytes is never taken";
    EXPECT_TRUE(f.Bytes.empty());
    EXPECT_EQ(DeleteDownload(lower), 0);
    EXPECT_NE(body, nullptr) << "deleting leaves the block with the caller";
    MV_FREE(body);
    EXPECT_EQ(DeleteDownload(longLine), 0);
    // A slot that has already been deleted, or index 100 (one past the last of the HttpSlotCount
    // slots), gives -1.
    EXPECT_EQ(DeleteDownload(longLine), -1);
    EXPECT_EQ(DeleteDownload(100), -1);
}

// Lengths that must not size a block: unknown, so a body is read to the close;
// and a second length line is ignored.
TEST_F(DownloadTest, ContentLengthsThatCannotSizeABlockAreUnknown)
{
    // A negative value, a value that is not a number, a value that overflows int, and a value too
    // large must each leave the length unknown.
    for (const char *length : {"-10", "abc", "99999999999", "268435457"}) {
        SCOPED_TRACE(length);
        void *body = nullptr;
        FakeFile f;
        int memory = StartTestDownload(Url, HttpGet, nullptr, &body);
        int file = StartTestDownload(Url, HttpGet, f.Handle(), nullptr);
        Steps(1);
        int before = TrackedBlockCount();
        std::string response = std::string("HTTP/1.0 200 OK\r\nContent-Length: ") + length + "\r\n\r\ndata";
        Respond(memory, response);
        Respond(file, response);
        Steps(6);
        // Only the memory download allocates, and it allocates HttpFirstGrowth bytes rather than
        // the stated length.
        EXPECT_EQ(TrackedBlockCount(), before + 1) << "one block, made for the bytes that came";
        EXPECT_EQ(Slot(memory)->Capacity, HttpFirstGrowth);
        fake.ClosePeer(ServerSocket(memory));
        fake.ClosePeer(ServerSocket(file));
        Steps(1);
        // One block more for the body and then minus the blocks freed with the two connections
        // leaves the count one below before, with the body block still held by the caller.
        EXPECT_EQ(TrackedBlockCount(), before - 1) << "both connections went, the body stayed";
        EXPECT_EQ(Slot(file)->Result, 0);
        EXPECT_EQ(std::string(f.Bytes.begin(), f.Bytes.end()), "data");
        EXPECT_EQ(Slot(memory)->Result, 0);
        EXPECT_EQ(Slot(memory)->Capacity, 4) << "the block is cut to the body";
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(std::string((char *)body, 4), "data");
        DeleteDownload(memory);
        DeleteDownload(file);
        MV_FREE(body);
    }
    void *body = nullptr;
    int i = StartTestDownload(Url, HttpGet, nullptr, &body);
    Steps(1);
    // The first length, 4, is kept; the later 9999 is ignored.
    Respond(i, "HTTP/1.0 200 OK\r\nContent-Length: 4\r\nContent-Length: 9999\r\n\r\nabcd");
    Steps(6);
    EXPECT_EQ(Slot(i)->Result, 0);
    EXPECT_EQ(Slot(i)->ContentLength, 4);
    EXPECT_EQ(std::string((char *)body, 4), "abcd");
    MV_FREE(body);
}

// After the server's close nothing more can arrive: whatever the response left
// waiting, the download ends at the next step and lets its connection go. Under
// Wine the close shows only once everything waiting has been read, so there the
// steps first read what they can, one line a step.
TEST_F(DownloadTest, ADownloadEndsAtTheStepAfterTheClose)
{
    // The line is 13 + 287 + 2 = 302 bytes, well over the line limit, so it is never taken and the
    // close fails it with detail 3.
    const std::string longStatus = "HTTP/1.0 200 " + std::string(287, 'x') + "\r\n";
    const std::string nulHeader = "HTTP/1.0 200 OK\r\nX-A: 1\r\nX-\0B: 2\r\n\r\nbody"s;
    const struct {
        const char *name;
        int method;
        bool toFile;
        std::string beforeClose, atClose;  // the second arrives with the close, no step between
        int result, detail;
        std::string body;
    } cases[] = {
        {"memory GET without a length", HttpGet, false, "HTTP/1.0 200 OK\r\n\r\nsome ", "body", 0, -1, "some body"},
        {"memory POST without a length", HttpPost, false, "HTTP/1.0 200 OK\r\n\r\n", "answer", 0, -1, "answer"},
        {"memory GET, headers left at the close", HttpGet, false, "", "HTTP/1.0 200 OK\r\nA: 1\r\nB: 2\r\n\r\nall", 0,
         -1, "all"},
        {"memory GET without a length or body", HttpGet, false, "HTTP/1.0 200 OK\r\n\r\n", "", 0, -1, ""},
        {"a status line of 300 bytes", HttpGet, false, longStatus, "", 2, 3, ""},
        {"a status line of 300 bytes, HEAD", HttpHead, false, longStatus, "", 2, 3, ""},
        {"a NUL in a header line", HttpGet, false, nulHeader, "", 2, 3, ""},
        {"a NUL in a header line, to a file", HttpGet, true, nulHeader, "", 2, 3, ""},
        {"a NUL in the status line, POST", HttpPost, true, "HTTP/1.0 2\0 OK\r\n\r\nx"s, "", 2, 3, ""},
        {"no line end at all", HttpGet, false, "HTTP/1.0 200 OK", "", 2, 3, ""},
        {"a header line cut by the close", HttpGet, true, "HTTP/1.0 200 OK\r\nX-Cut", ": 1", 2, 3, ""},
        {"a header line of 10000 bytes", HttpGet, false,
         "HTTP/1.0 200 OK\r\nX: " + std::string(10000, 'h') + "\r\n\r\nb", "", 2, 3, ""},
    };
    for (const bool wine : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(wine ? "close once read to the end" : "close at once");
            SCOPED_TRACE(c.name);
            fake.CloseAfterReads = wine;
            void *body = nullptr;
            FakeFile f;
            int i = StartTestDownload(Url, c.method, c.toFile ? f.Handle() : nullptr, &body, "d", 1);
            Steps(1);
            Respond(i, c.beforeClose);
            Steps(5);
            ASSERT_EQ(Slot(i)->Result, -1) << "running while the connection is up";
            NetSocket server = ServerSocket(i);
            Respond(i, c.atClose);
            fake.ClosePeer(server);
            // When the close shows only after reading, steps run (at most 10) until the socket's
            // pending input is empty; the one step after that must end the download.
            for (int k = 0; wine && k < 10 && Slot(i)->Result == -1 && !fake.At(server).In.empty(); k++) Steps(1);
            Steps(1);
            EXPECT_EQ(Slot(i)->Result, c.result);
            EXPECT_EQ(Slot(i)->Detail, c.detail);
            EXPECT_EQ(Slot(i)->Connection, -1);
            EXPECT_EQ(fake.Sockets.count(server), 0u) << "the connection was freed";
            if (c.toFile) {
                EXPECT_EQ(f.Closes, 1);
            } else if (c.result == 0) {
                EXPECT_NE(body, nullptr);
                if (body) {
                    // Only Received bytes are compared, since the block may hold more than that.
                    EXPECT_EQ(std::string((char *)body, Slot(i)->Received), c.body);
                }
            } else {
                EXPECT_EQ(body, nullptr);
            }
            DeleteDownload(i);
            MV_FREE(body);
        }
    }
}

// A memory body of unknown length is taken as it comes into a block that
// grows, and is whole at the close.
TEST_F(DownloadTest, AMemoryBodyOfUnknownLengthGrowsAsItComes)
{
    const std::vector<uint8_t> data = Pattern(100000, 5);
    void *body = nullptr;
    int i = StartTestDownload(Url, HttpGet, nullptr, &body);
    Steps(1);
    Respond(i, "HTTP/1.0 200 OK\r\nContent-Type: x\r\n\r\n");
    Steps(3);
    // 14 chunks of 7000 bytes and a last chunk of 2000; each step must take in the whole chunk, so
    // Received grows by exactly n each time.
    for (size_t at = 0; at < data.size(); at += 7000) {
        size_t n = std::min<size_t>(7000, data.size() - at);
        fake.Deliver(ServerSocket(i), data.data() + at, n);
        Steps(1);
        ASSERT_EQ(Slot(i)->Received, (int)(at + n));
        ASSERT_EQ(Slot(i)->Result, -1);
    }
    EXPECT_GE(Slot(i)->Capacity, (int)data.size());
    fake.ClosePeer(ServerSocket(i));
    Steps(1);
    ASSERT_EQ(Slot(i)->Result, 0);
    ASSERT_NE(body, nullptr);
    // While the body comes in the block may be larger than needed; at the close it is cut to
    // exactly 100000 bytes.
    EXPECT_EQ(Slot(i)->Capacity, (int)data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), (uint8_t *)body));
    DeleteDownload(i);
    MV_FREE(body);
}

TEST_F(DownloadTest, ABodyCutShortFailsWithDetail3AndGivesItsBlockBack)
{
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "close");
        void *body = nullptr;
        int i = StartTestDownload(Url, HttpGet, nullptr, &body);
        Steps(1);
        // Only 9 of the 100 promised bytes arrive, so a close or a reset fails the download with
        // detail 3, frees the block, and sets the caller's pointer to null.
        Respond(i, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
        Steps(4);
        ASSERT_NE(body, nullptr);
        if (reset) fake.ResetPeer(ServerSocket(i));
        else fake.ClosePeer(ServerSocket(i));
        Steps(3);
        EXPECT_EQ(Slot(i)->Result, 2);
        EXPECT_EQ(Slot(i)->Detail, 3);
        EXPECT_EQ(body, nullptr);
        DeleteDownload(i);
    }
}

TEST_F(DownloadTest, DeletingARunningMemoryDownloadLeavesItsBlockWithTheCaller)
{
    void *body = nullptr;
    int i = StartTestDownload(Url, HttpGet, nullptr, &body);
    Steps(1);
    Respond(i, "HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\nhalf");
    Steps(4);
    ASSERT_EQ(Slot(i)->Received, 4);
    // A running download can be deleted (returning 0), and the 4 bytes it has received stay in the
    // caller's block.
    EXPECT_EQ(DeleteDownload(i), 0);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string((char *)body, 4), "half");
    MV_FREE(body);
}

TEST_F(DownloadTest, ALongPostGoesOutWholeToASlowReader)
{
    std::vector<uint8_t> data = Pattern(1 << 20, 3);
    void *answer = nullptr;
    int i = StartTestDownload(Url, HttpPost, nullptr, &answer, data.data(), (int)data.size());
    // The first 1000 bytes and then 4000 more each round: 400 rounds allow about 1.6 MB, more than
    // the header plus the 1048576-byte body, so step 1 must be reached.
    Server(i).SendBudget = 1000;
    for (int k = 0; k < 400 && Slot(i)->Step == 0; k++) {
        Steps(1);
        fake.AllowSend(ServerSocket(i), 4000);
    }
    ASSERT_EQ(Slot(i)->Step, 1);
    const std::string header = "POST /p HTTP/1.0\nHost: 127.0.0.1:8080\nContent-Length: 1048576\n\n";
    ASSERT_EQ(Request(i).size(), header.size() + data.size());
    EXPECT_EQ(Request(i).substr(0, header.size()), header);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), Server(i).Out.begin() + header.size()));
}

TEST_F(DownloadTest, UrlsThatCannotBeSentFailBeforeAnythingIsOpened)
{
    // The URLs are a CR LF inside the host, port 65616 (over 65535), a 990-byte path, and 200 '?'
    // characters that each encode to three bytes.
    const std::string urls[] = {
        "http://a\r\nX: y/p", "http://127.0.0.1:65616/x", "http://127.0.0.1/" + std::string(990, 'u'),
        "http://127.0.0.1/" + std::string(200, '?'),
    };
    for (const std::string &url : urls) {
        log.Clear();
        void *body = nullptr;
        EXPECT_EQ(StartTestDownload(url.c_str(), HttpGet, nullptr, &body), -1);
        // The log cuts a line at 1022 bytes.
        std::string line = "ＵＲＬ " + url + " の解析に失敗しました\n";
        EXPECT_EQ(log.Text(), NetLog::AsLogged(line.size() > 1022 ? line.substr(0, 1022) + "\n" : line + "\n"));
    }
    // Every failure happens before any socket is opened.
    EXPECT_TRUE(fake.Sockets.empty()) << "nothing was opened, so nothing was sent";
    EXPECT_EQ(Http.Count, 0);
    log.Clear();
    void *body = nullptr;
    EXPECT_EQ(StartTestDownload("http://nowhere/x", HttpGet, nullptr, &body), -1);
    // "nowhere" is not in the fake resolver's hosts, so the lookup fails and nothing is started.
    EXPECT_EQ(log.Text(), "ダウンロード先ホスト nowhere が見つかりませんでした\n");
}

TEST_F(DownloadTest, TheHundredAndFirstDownloadFindsNoSlotAndTheEndDeletesThemAll)
{
    std::vector<void *> bodies(HttpSlotCount + 1);
    // Slots are filled in index order, 0 up to HttpSlotCount-1.
    for (int k = 0; k < HttpSlotCount; k++) ASSERT_EQ(StartTestDownload(Url, HttpGet, nullptr, &bodies[k]), k);
    log.Clear();
    EXPECT_EQ(StartTestDownload(Url, HttpGet, nullptr, &bodies[HttpSlotCount]), -1);
    EXPECT_EQ(log.Text(), "同時にダウンロードしているファイルが限界に達していたためダウンロードを開始できませんでした\n");
    EXPECT_EQ(DeleteDownload(42), 0);
    // The slot freed at 42 is the only free one, so the next start reuses it.
    EXPECT_EQ(StartTestDownload(Url, HttpGet, nullptr, &bodies[42]), 42);
    // EndHttp deletes every slot, leaving the count at 0 and each entry null.
    EXPECT_EQ(EndHttp(), 0);
    EXPECT_EQ(Http.Count, 0);
    for (HttpSlot *s : Http.Slots) EXPECT_EQ(s, nullptr);
}

}  // namespace

// Downloads from a scripted server on 127.0.0.1 under Wine, stepped by the
// message step: the requests on the wire, bodies into files and memory, the
// failures, and a long POST to a slow reader.
#include "loopback_fixture.h"
#include "support/download_entry.h"
#include "support/http_server.h"
#include <fstream>
#include <iterator>

namespace {

struct HttpLoopbackTest : LoopbackTest {
    void SetUp() override
    {
        LoopbackTest::SetUp();
        InitHttp();
    }
    void TearDown() override
    {
        EndHttp();
        LoopbackTest::TearDown();
    }
    static HttpSlot *Slot(int i) { return Http.Slots[i]; }
    static bool StepUntilDone(int i, int ms = 10000)
    {
        return StepUntil([&] { return Slot(i)->Result != -1; }, ms);
    }
    // A file the download writes (and closes), read back afterwards.
    static HANDLE NewFile(const char *name)
    {
        return CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    static std::string FileText(const char *name)
    {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
};

const std::string Ok = "HTTP/1.0 200 OK\r\n";

// Bytes of every value but LF, NULs among them.
std::string Garbage(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; i++) {
        const uint8_t b = (uint8_t)(i * 151 + 17);
        s[i] = (char)(b == '\n' ? 0 : b);
    }
    return s;
}

TEST_F(HttpLoopbackTest, RequestsReachTheServerByteForByte)
{
    ScriptedServer server;
    server.Serve({Say(Ok + "Content-Length: 0\r\n\r\n")}, 3);
    void *postBody = nullptr, *headBody = nullptr;
    int get = StartTestDownload(server.Url("/a b?c").c_str(), HttpGet, NewFile("get.bin"), nullptr);
    int post = StartTestDownload(server.Url("/form").c_str(), HttpPost, nullptr, &postBody, "k=v", 3);
    int head = StartTestDownload(server.Url("/h").c_str(), HttpHead, nullptr, &headBody);
    ASSERT_TRUE(StepUntil([&] { return server.served == 3; }));
    server.Join();
    const std::string port = std::to_string(server.peer.Port);
    ASSERT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(server.requests[0], "GET /a+b%3Fc HTTP/1.0\r\nHost: 127.0.0.1:" + port + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(server.requests[1], "POST /form HTTP/1.0\nHost: 127.0.0.1:" + port + "\nContent-Length: 3\n\nk=v");
    EXPECT_EQ(server.requests[2], "HEAD /h HTTP/1.0\n\n");
    EXPECT_TRUE(StepUntilDone(get) && StepUntilDone(post) && StepUntilDone(head));
    MV_FREE(postBody);
}

// Without a Content-Length a file's body ends at the close, whether the close
// is seen inside the body loop (it came with the body) or at the top of a
// later step (it came half a second after).
TEST_F(HttpLoopbackTest, AFileBodyWithoutLengthEndsAtTheCloseEitherWay)
{
    const std::string body(20000, 'b');
    for (bool together : {true, false}) {
        SCOPED_TRACE(together ? "body and close together" : "close after a pause");
        ScriptedServer server;
        if (together) server.Serve({Wait(300), Say(Ok + "X: 1\r\n\r\n" + body), Hang()});
        else server.Serve({Say(Ok + "X: 1\r\n\r\n" + body), Wait(500), Hang()});
        int i = StartTestDownload(server.Url("/f").c_str(), HttpGet, NewFile("body.bin"), nullptr);
        if (together) {
            // One step sends the request; the server answers 300 ms later. Nothing
            // more is stepped before it has sent and closed.
            ProcessMessage();
            ASSERT_EQ(Slot(i)->Step, 1);
            while (server.served == 0) Sleep(10);
            Sleep(200);
        }
        ASSERT_TRUE(StepUntilDone(i));
        EXPECT_EQ(Slot(i)->Result, 0);
        EXPECT_EQ(Slot(i)->Detail, -1);
        EXPECT_EQ(FileText("body.bin"), body);
        DeleteDownload(i);
    }
}

// The server pauses inside a line or the body: the steps go on returning (the
// watch ends the program when they have not finished within 20 s).
TEST_F(HttpLoopbackTest, AMemoryBodyArrivesThroughResponsesSplitAnywhere)
{
    HangWatch watch(20);
    const std::string response = Ok + "Content-Length: 11\r\nServer: s\r\n\r\nhello world";
    for (size_t split : {3u, 11u, 17u, 25u, 34u}) {
        SCOPED_TRACE(split);
        ScriptedServer server;
        server.Serve({Say(response.substr(0, split)), Wait(300), Say(response.substr(split))});
        void *body = nullptr;
        int i = StartTestDownload(server.Url("/m").c_str(), HttpGet, nullptr, &body);
        bool done = false;
        watch.Run("the download's steps", [&] { done = StepUntilDone(i); });
        ASSERT_TRUE(done);
        EXPECT_EQ(Slot(i)->Result, 0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(std::string((char *)body, 11), "hello world");
        MV_FREE(body);
        DeleteDownload(i);
    }
}

TEST_F(HttpLoopbackTest, AHeadEndsAtContentLengthWithoutWaitingForTheClose)
{
    ScriptedServer server;
    server.Serve({Say("HTTP/1.0 200 OK\nContent-Length: 77\n\n"), Wait(1500)});
    void *none = nullptr;
    int i = StartTestDownload(server.Url("/").c_str(), HttpHead, nullptr, &none);
    ASSERT_TRUE(StepUntilDone(i));
    EXPECT_EQ(server.served, 0) << "done before the server closed";
    EXPECT_EQ(Slot(i)->Result, 0);
    EXPECT_EQ(Slot(i)->ContentLength, 77);
}

TEST_F(HttpLoopbackTest, FailedStatusesAndCutBodies)
{
    const struct {
        const char *name;
        int method;
        std::vector<ServerStep> script;
        int detail;
        bool logged;
    } cases[] = {
        {"404", HttpGet, {Say("HTTP/1.0 404 Not Found\r\n\r\n")}, 1, true},
        {"500 GET", HttpGet, {Say("HTTP/1.0 500 Oops\r\n\r\n")}, 0, true},
        {"500 POST", HttpPost, {Say("HTTP/1.0 500 Oops\r\n\r\n")}, 0, false},
        {"closed", HttpGet, {Say(Ok + "Content-Length: 100\r\n\r\nten bytes."), Wait(200), Hang()}, 3, false},
        {"reset", HttpGet, {Say(Ok + "Content-Length: 100\r\n\r\nten bytes."), Wait(200), Cut()}, 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        ScriptedServer server;
        server.Serve(c.script);
        void *body = nullptr;
        int i = StartTestDownload(server.Url("/x").c_str(), c.method, nullptr, &body, "p", 1);
        ASSERT_TRUE(StepUntilDone(i));
        EXPECT_EQ(Slot(i)->Result, 2);
        EXPECT_EQ(Slot(i)->Detail, c.detail);
        EXPECT_EQ(LogHas("接続に失敗しました (戻り値:"), c.logged) << Log();
        EXPECT_EQ(body, nullptr) << "a failed download takes its block back";
        DeleteDownload(i);
    }
}

// Responses that could never finish while the connection is up end once the
// server has closed: a memory body of unknown length is complete, a line that
// has not ended, or never can, fails the download. Wine's sockets report the
// close only once every byte has been read.
TEST_F(HttpLoopbackTest, ResponsesThatCannotFinishEndAtTheClose)
{
    using namespace std::string_literals;
    const std::string body(30000, 'm');
    const struct {
        const char *name;
        std::string response;
        int result, detail;
    } cases[] = {
        {"memory body without a length", Ok + "X: 1\r\n\r\n" + body, 0, -1},
        {"a status line of 300 bytes", "HTTP/1.0 200 " + std::string(287, 's') + "\r\n\r\n", 2, 3},
        {"a NUL in a header line", Ok + "X-\0: 1\r\n\r\nbody"s, 2, 3},
        {"no line end at all", "HTTP/1.0 200 OK", 2, 3},
        {"no line end in 10000 bytes", std::string(10000, 'n'), 2, 3},
        {"a status line of 10000 bytes", "HTTP/1.0 200 " + std::string(10000, 's') + "\r\n\r\n", 2, 3},
        {"a header line of 10000 bytes", Ok + "X: " + std::string(10000, 'h') + "\r\n\r\nbody", 2, 3},
        {"binary garbage", Garbage(4000), 2, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        server.Serve({Say(c.response), Wait(200), Hang()});
        void *received = nullptr;
        int i = StartTestDownload(server.Url("/u").c_str(), HttpGet, nullptr, &received);
        EXPECT_TRUE(StepUntilDone(i)) << "the download ended after the close";
        server.Join();
        EXPECT_EQ(Slot(i)->Result, c.result);
        EXPECT_EQ(Slot(i)->Detail, c.detail);
        EXPECT_EQ(Slot(i)->Connection, -1);
        if (c.result == 0) {
            ASSERT_NE(received, nullptr);
            EXPECT_EQ(std::string((char *)received, Slot(i)->Received), body);
        } else {
            EXPECT_EQ(received, nullptr);
        }
        DeleteDownload(i);
        MV_FREE(received);
    }
}

TEST_F(HttpLoopbackTest, AMebibytePostReachesASlowReaderWhole)
{
    ScriptedServer server(4096);
    server.Serve({Say(Ok + "Content-Length: 2\r\n\r\nok")});
    std::string data(1 << 20, 0);
    for (size_t k = 0; k < data.size(); k++) data[k] = (char)StreamByte(k);
    void *body = nullptr;
    int i = StartTestDownload(server.Url("/up").c_str(), HttpPost, nullptr, &body, data.data(), (int)data.size());
    ASSERT_TRUE(StepUntilDone(i, 60000));
    server.Join();
    EXPECT_EQ(Slot(i)->Result, 0);
    ASSERT_EQ(server.requests.size(), 1u);
    const std::string header =
        "POST /up HTTP/1.0\nHost: 127.0.0.1:" + std::to_string(server.peer.Port) + "\nContent-Length: 1048576\n\n";
    EXPECT_EQ(server.requests[0].size(), header.size() + data.size());
    EXPECT_TRUE(server.requests[0] == header + data);
    MV_FREE(body);
}

TEST_F(HttpLoopbackTest, TwoDownloadsFromOneServerHaveAConnectionEach)
{
    ScriptedServer server;
    server.Serve({Say(Ok + "Content-Length: 3\r\n\r\nabc")}, 2);
    void *a = nullptr, *b = nullptr;
    int first = StartTestDownload(server.Url("/1").c_str(), HttpGet, nullptr, &a);
    int second = StartTestDownload(server.Url("/2").c_str(), HttpGet, nullptr, &b);
    ASSERT_TRUE(StepUntil([&] { return Slot(first)->Result != -1 && Slot(second)->Result != -1; }));
    server.Join();
    EXPECT_EQ(server.served, 2);
    EXPECT_EQ(Slot(first)->Result, 0);
    EXPECT_EQ(Slot(second)->Result, 0);
    EXPECT_EQ(std::string((char *)a, 3), "abc");
    EXPECT_EQ(std::string((char *)b, 3), "abc");
    MV_FREE(a);
    MV_FREE(b);
}

}  // namespace

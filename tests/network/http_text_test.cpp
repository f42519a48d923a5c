// URL splitting and encoding, status lines and the size and duration texts,
// as tables.
#include "net_fixture.h"
#include "network/http.h"

namespace {

using HttpTextTest = FakeNetTest;

// The rows show the fallbacks: a port of zero, a negative port or a non-numeric port gives -1, a
// path that is empty or ends in a slash gets the file name "index.htm", and a port above 65535
// refuses the whole URL.
TEST_F(HttpTextTest, SplitUrlFindsHostPathFileNameAndPort)
{
    const struct {
        const char *url;
        int result;
        const char *host, *path, *file;
        int port;
    } cases[] = {
        {"http://host/dir/", 0, "host", "/dir/", "index.htm", -1},
        {"http://host", 0, "host", "/", "index.htm", -1},
        {"http://host:8080/a.txt", 0, "host", "/a.txt", "a.txt", 8080},
        {"http://host:0/x", 0, "host", "/x", "x", -1},
        {"http://host:-5/x", 0, "host", "/x", "x", -1},
        {"http://host:abc/x", 0, "host", "/x", "x", -1},
        {"https://secure.example/p?q=1", 0, "secure.example", "/p?q=1", "p?q=1", -1},
        {"http://host/\x95\x5C/f", 0, "host", "/\x95\x5C/f", "f", -1},  // a double-byte name
        {"host/no/slashes", -1, "", "", "", -1},
        {"http://host:65616/x", -1, "", "", "", -1},
        {"http://host:65535/x", 0, "host", "/x", "x", 65535},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        char host[HttpHostSize] = "", path[HttpPathSize] = "", file[HttpFileNameSize] = "";
        // Port starts at 7, so every accepted row proves that SplitUrl writes the -1 itself rather
        // than leaving the value untouched.
        int port = 7;
        ASSERT_EQ(SplitUrl(c.url, host, path, file, &port), c.result);
        // For a refused URL only the return value is checked; the buffers are not compared.
        if (c.result != 0) continue;
        EXPECT_STREQ(host, c.host);
        EXPECT_STREQ(path, c.path);
        EXPECT_STREQ(file, c.file);
        EXPECT_EQ(port, c.port);
    }
    // Null output pointers must not crash it, and the result is still 0.
    EXPECT_EQ(SplitUrl("http://h/p", nullptr, nullptr, nullptr, nullptr), 0);
}

// Unlike SplitUrl, a missing or unusable port becomes 80, and the path comes back encoded the way
// EncodeUrl's mode 0 encodes: a space becomes '+', and ?, = and & become percent triples.
TEST_F(HttpTextTest, ParseDownloadUrlGivesPort80AndAnEncodedPathOrRefusesTheUrl)
{
    const struct {
        const char *url;
        int result;
        const char *host, *path;
        int port;
    } cases[] = {
        {"http://host/dir/", 0, "host", "/dir/", 80},
        {"http://host:0/a b?c=d&e", 0, "host", "/a+b%3Fc%3Dd%26e", 80},
        {"http://host:8080/a.txt", 0, "host", "/a.txt", 8080},
        {"https://host/x", 0, "host", "/x", 80},
        {"no-slashes", -1, "", "", 0},
        {"http://a\r\nX: y/p", -1, "", "", 0},       // would add a header line
        {"http://host/p\x7F", -1, "", "", 0},
        {"http://host:65616/x", -1, "", "", 0},      // 65616 would reach port 80
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        char host[HttpHostSize], path[HttpPathSize], file[HttpFileNameSize];
        int port = 0;
        ASSERT_EQ(ParseDownloadUrl(c.url, 0, host, path, file, &port), c.result);
        if (c.result != 0) continue;
        EXPECT_STREQ(host, c.host);
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(port, c.port);
    }
    // Parts that do not fit their buffers, before or after encoding, refuse the URL.
    char host[HttpHostSize], path[HttpPathSize], file[HttpFileNameSize];
    int port;
    // The 991 path bytes are plain letters, which encoding leaves as they are, so they already
    // fail to fit before any encoding.
    EXPECT_EQ(ParseDownloadUrl(("http://h/" + std::string(990, 'a')).c_str(), 0, host, path, file, &port), -1);
    EXPECT_EQ(ParseDownloadUrl(("http://" + std::string(200, 'h') + "/x").c_str(), 0, host, path, file, &port), -1);
    // Each '?' grows to three bytes. The 84 marks encode to 1 + 84 * 3 = 253 bytes and fit, while
    // 200 marks would need 601 bytes and refuse the URL.
    EXPECT_EQ(ParseDownloadUrl(("http://h/" + std::string(200, '?')).c_str(), 0, host, path, file, &port), -1);
    EXPECT_EQ(ParseDownloadUrl(("http://h/" + std::string(84, '?')).c_str(), 0, host, path, file, &port), 0);
    EXPECT_EQ(strlen(path), 1u + 84 * 3);
}

TEST_F(HttpTextTest, EncodeUrlKeepsWhatIsSafeAndMeasuresWhatItWrites)
{
    const struct {
        const char *text;
        int mode;
        const char *encoded;
    } cases[] = {
        {"/dir/a_b-c.d*", 0, "/dir/a_b-c.d*"},
        {"a b", 0, "a+b"},
        {"?=&", 0, "%3F%3D%26"},
        {"/:%", 0, "/:%"},
        {"/:%", 1, "%2F%3A%25"},
        {"\x83\x41", 0, "%83%41"},    // a pair whose second byte is a letter: two triples
        {"\x83\x41", 1, "%83A"},      // byte by byte
        {"a\x88", 0, "a%88"},         // a lead byte before the terminator stands alone
        {"\xFF~", 0, "%FF%7E"},
        {"", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoded);
        // Encoding happens in place, so the buffer must hold the grown text: "?=&" goes from 3
        // bytes to 9.
        char text[64];
        strcpy(text, c.text);
        // With a last argument of 1, EncodeUrl only returns the encoded length. With 0 it rewrites
        // the text, and both calls must give the same count. Mode 1 also encodes '/', ':' and '%',
        // and it takes bytes one at a time instead of as pairs.
        int measured = EncodeUrl(text, c.mode, 1);
        EXPECT_STREQ(text, c.text) << "measuring changes nothing";
        EXPECT_EQ(EncodeUrl(text, c.mode, 0), measured);
        EXPECT_STREQ(text, c.encoded);
        EXPECT_EQ((int)strlen(text), measured);
    }
    // Under code page 949 every byte from 0x80 up leads a pair.
    fake.Charset = 2;
    char text[16] = "\xA1\x41";
    EncodeUrl(text, 0, 0);
    EXPECT_STREQ(text, "%A1%41");
}

TEST_F(HttpTextTest, StatusCodesSizesAndDurations)
{
    // The number is read after the first space. With no space, or no digits after it, the result
    // is -1.
    EXPECT_EQ(ParseHttpStatusCode("HTTP/1.0 200 OK\r"), 200);
    EXPECT_EQ(ParseHttpStatusCode("HTTP/1.1 404 Not Found"), 404);
    EXPECT_EQ(ParseHttpStatusCode("HTTP/1.0200"), -1);
    EXPECT_EQ(ParseHttpStatusCode("HTTP/1.0 OK"), -1);
    EXPECT_EQ(ParseHttpStatusCode(""), -1);

    const struct {
        int64_t count;
        const char *text;
        char unit;
    } sizes[] = {
        {1000000, "1.0", 'M'}, {1000000000, "0.9", 'G'}, {0, "0.0", 'k'},
        {838860, "819.2", 'k'}, {838861, "0.8", 'M'}, {-10, "0.0", 'k'}, {-1000, "-1.0", 'k'},
    };
    // The returned char is the unit, and the text has one decimal in steps of 1024. A count moves
    // to the next unit once it is above 0.8 of that unit: 838860 / 1024 = 819.19 gives "819.2" k,
    // while 838861 is past 0.8 * 1048576 = 838860.8 and gives "0.8" M.
    for (const auto &c : sizes) {
        char out[16];
        EXPECT_EQ(FormatByteSize(c.count, out), c.unit) << c.count;
        EXPECT_STREQ(out, c.text) << c.count;
    }

    const struct {
        int ms;
        const char *text;
    } durations[] = {
        {90061000, "1日 1時間 "}, {3725000, "1時間 2分 "}, {125000, "2分 5秒"}, {999, "0秒"},
        {60000, "1分 0秒"}, {86400000, "1日 "}, {90000000, "1日 1時間 "}, {0, "0秒"},
    };
    // At most the two largest units are shown. 90061000 ms is 1 day, 1 hour, 1 minute and 1
    // second, yet it prints only days and hours with a trailing space, and 86400000 leaves out its
    // zero hours. Below a minute, whole seconds are shown and the rest is cut, so 999 gives "0秒".
    for (const auto &c : durations) {
        char out[64];
        EXPECT_EQ(FormatDuration(c.ms, out), 0);
        EXPECT_STREQ(out, c.text) << c.ms;
    }
}

}  // namespace

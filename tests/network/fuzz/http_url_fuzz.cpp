// Fuzz target of the URL routines on arbitrary text: splitting, parsing with
// and without a proxy, and percent-encoding in both modes under both
// character-set rules. Encoding must measure what it writes, write only safe
// bytes, and (in mode 1, where '%' itself is encoded) decode back to the text.
#include "support/fake_sockets.h"
#include "network/http.h"
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "model mismatch: %s\n", what);
        abort();
    }
}

int Hex(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

bool Safe(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("._-*/:%+", c);
}

std::string Decode(const std::string &s)
{
    std::string out;
    for (size_t k = 0; k < s.size(); k++) {
        if (s[k] == '+') {
            out += ' ';
        } else if (s[k] == '%' && k + 2 < s.size() && Hex(s[k + 1]) >= 0 && Hex(s[k + 2]) >= 0) {
            out += (char)(Hex(s[k + 1]) * 16 + Hex(s[k + 2]));
            k += 2;
        } else {
            out += s[k];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FakeNetworkScope scope;
    scope.Fake.Charset = in.ConsumeBool() ? 2 : 1;
    InitHttp();
    if (in.ConsumeBool()) {  // no operation sets a proxy; the path through one is still there
        std::string proxy = in.ConsumeRandomLengthString(300);
        strncpy(Http.ProxyHost, proxy.c_str(), sizeof Http.ProxyHost - 1);
        Http.ProxyPort = in.ConsumeIntegral<int>();
    }
    const int mode = in.ConsumeIntegralInRange(0, 1);
    std::string text = in.ConsumeRemainingBytesAsString();
    text = text.c_str();  // up to the first NUL, as the routines read it

    char host[HttpHostSize], path[HttpPathSize], file[HttpFileNameSize];
    int port;
    if (SplitUrl(text.c_str(), host, path, file, &port) == 0)
        Check(port == -1 || (port > 0 && port <= 65535), "a port outside 1 to 65535");
    SplitUrl(text.c_str(), nullptr, nullptr, nullptr, nullptr);
    for (int proxy = 0; proxy <= 1; proxy++) {
        if (ParseDownloadUrl(text.c_str(), proxy, host, path, file, &port) != 0) continue;
        // Through a proxy the path carries the URL's host as it stands.
        const bool proxied = proxy == 1 && Http.ProxyHost[0];
        for (const char *p = proxied ? "" : host; *p; p++)
            Check((unsigned char)*p >= 0x20 && *p != 0x7F, "a control byte in the host");
        for (const char *p = path; *p; p++)
            Check(proxied ? (unsigned char)*p >= 0x20 && *p != 0x7F : Safe(*p), "an unsafe byte in the path");
    }

    // The encoded text is at least as long as the text: encode in a buffer of
    // exactly the measured size.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    int measured = EncodeUrl(buffer.data(), mode, 1);
    Check(buffer.data() == text, "measuring changed the text");
    Check(measured >= (int)text.size(), "an encoding shorter than its text");
    buffer.resize(measured + 1);
    Check(EncodeUrl(buffer.data(), mode, 0) == measured, "encoding wrote another length");
    std::string encoded(buffer.data());
    Check(encoded.size() == (size_t)measured, "the encoded text's length");
    for (char c : encoded) Check(Safe(c), "an unsafe byte in the encoding");
    if (mode == 1) Check(Decode(encoded) == text, "decoding does not give the text back");
    EndHttp();
    return 0;
}

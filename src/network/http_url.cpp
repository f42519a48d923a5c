// URLs of downloads: splitting into host, path, file name and port, and the
// percent-encoding of paths. Every part is copied with its bound; a part that
// does not fit its buffer fails the URL.
#include "network/http.h"
#include "network/http_text.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/routines.h"

namespace {

// Copies n bytes and a terminator when they fit in size bytes.
bool CopyPart(char *dst, int size, const char *src, int n)
{
    if (n < 0 || n >= size) return false;
    CopyBytes(dst, src, n);
    dst[n] = 0;
    return true;
}

int TextLength(const char *s)
{
    int n = 0;
    while (s[n]) n++;
    return n;
}

// Bytes that would change what a request line or a header says.
bool HoldsControlBytes(const char *s)
{
    for (; *s; s++)
        if ((unsigned char)*s < 0x20 || (unsigned char)*s == 0x7F) return true;
    return false;
}

bool KeptAsIs(unsigned char c, int mode)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (c == '.' || c == '_' || c == '-' || c == '*') return true;
    return mode == 0 && (c == '/' || c == ':' || c == '%');
}

// Percent-encodes the path in place when the result fits its buffer.
bool EncodePath(char *path, int size)
{
    if (EncodeUrl(path, 0, 1) >= size) return false;
    EncodeUrl(path, 0, 0);
    return true;
}

// One step of the encoding at p: the source bytes it takes (*taken) and the
// bytes it writes (into out, when there is one).
int EncodeStep(const char *p, int mode, int charset, char *out, int *taken)
{
    static const char hex[] = "0123456789ABCDEF";
    // A double-byte character becomes two triples, so that its second byte is
    // encoded even when it is a letter; a lead byte before the terminator
    // stands alone and ends the text.
    int n = mode == 0 && IsCharLeadByte(p, charset) ? (p[1] ? 2 : 1) : 1;
    *taken = n;
    unsigned char c = (unsigned char)*p;
    if (n == 1 && c == ' ') {
        if (out) out[0] = '+';
        return 1;
    }
    if (n == 1 && KeptAsIs(c, mode) && !(mode == 0 && IsCharLeadByte(p, charset))) {
        if (out) out[0] = (char)c;
        return 1;
    }
    for (int i = 0; out && i < n; i++) {
        unsigned char b = (unsigned char)p[i];
        out[3 * i] = '%';
        out[3 * i + 1] = hex[b >> 4];
        out[3 * i + 2] = hex[b & 15];
    }
    return 3 * n;
}

}  // namespace

int EncodeUrl(char *text, int mode, int measureOnly)
{
    const int charset = NetworkCalls->CharsetIndex();
    int length = 0, taken;
    for (const char *p = text; *p; p += taken) length += EncodeStep(p, mode, charset, nullptr, &taken);
    if (measureOnly) return length;
    // Encoded beside the text, then copied over it.
    char small[1024];
    char *encoded = length < (int)sizeof small ? small : (char *)MV_ALLOC(length + 1);
    if (!encoded) return length;
    int at = 0;
    for (const char *p = text; *p; p += taken) at += EncodeStep(p, mode, charset, encoded + at, &taken);
    CopyBytes(text, encoded, length);
    text[length] = 0;
    if (encoded != small) MV_FREE(encoded);
    return length;
}

int SplitUrl(const char *url, char *host, char *path, char *fileName, int *port)
{
    char hostScratch[HttpHostSize], pathScratch[HttpPathSize], fileScratch[HttpFileNameSize];
    int portScratch;
    if (!host) host = hostScratch;
    if (!path) path = pathScratch;
    if (!fileName) fileName = fileScratch;
    if (!port) port = &portScratch;

    const char *slashes = FindString(url, "//");
    if (!slashes) return -1;
    const char *hostPart = slashes + 2;
    const char *slash = FindCharDbcs(hostPart, '/');
    int hostLength = slash ? (int)(slash - hostPart) : TextLength(hostPart);
    if (slash) {
        if (!CopyPart(path, HttpPathSize, slash, TextLength(slash))) return -1;
    } else {
        CopyString(path, "/");
    }
    char hostText[HttpHostSize];
    if (!CopyPart(hostText, HttpHostSize, hostPart, hostLength)) return -1;
    const char *colon = FindCharDbcs(hostText, ':');
    *port = -1;
    if (colon) {
        int64_t value = ParseHttpNumber(colon + 1);
        if (value > 65535) return -1;  // never a port of something else
        *port = value > 0 ? (int)value : -1;
        hostLength = (int)(colon - hostText);
    }
    CopyPart(host, HttpHostSize, hostText, hostLength);
    const char *last = FindLastCharDbcs(path, '/');
    const char *name = last ? last + 1 : path;
    if (!*name) name = "index.htm";
    if (!CopyPart(fileName, HttpFileNameSize, name, TextLength(name))) return -1;
    return 0;
}

int ParseDownloadUrl(const char *url, int useProxy, char *host, char *path, char *fileName, int *port)
{
    host[0] = 0;
    if (useProxy == 1) {
        char work[HttpPathSize];
        if (SplitUrl(url, host, work, fileName, port) != 0) return -1;
        if (HoldsControlBytes(host) || HoldsControlBytes(work) || !EncodePath(work, HttpPathSize)) return -1;
        char portText[16] = "";
        if (*port != -1) FormatString(portText, sizeof portText, ":%d", *port);
        int length = 7 + TextLength(host) + TextLength(portText) + TextLength(work);
        if (length >= HttpPathSize) return -1;
        FormatString(path, HttpPathSize, "http://%s%s%s", host, portText, work);
        CopyPart(host, HttpHostSize, Http.ProxyHost, TextLength(Http.ProxyHost) < HttpHostSize ? TextLength(Http.ProxyHost) : 0);
        *port = Http.ProxyPort;
    }
    if (host[0] == 0) {
        if (SplitUrl(url, host, path, fileName, port) != 0) return -1;
        if (*port == -1) *port = 80;
        if (HoldsControlBytes(host) || HoldsControlBytes(path) || !EncodePath(path, HttpPathSize)) return -1;
    }
    return 0;
}

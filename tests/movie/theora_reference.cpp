/*
 * Builds two references for the movie tests. One walks the Ogg page headers byte by byte, with no
 * libogg, and records for the first Theora stream which pages end frame packets and which frames
 * are key frames. The other feeds the whole file to libogg and libtheora and keeps each decoded
 * frame's luma plane. The decoder is set up once three header packets have been read.
 */
#include "theora_reference.h"
#include <ogg/ogg.h>
#include <string.h>
#include <theora/theora.h>

ReferenceTables WalkTheoraPages(const MovieBytes &file)
{
    ReferenceTables t;
    long serial = -1;
    int headers = 0, frames = 0;
    MovieBytes packet;
    // Each page header is 27 bytes plus one lacing byte per segment, and the page size adds up the
    // lacing values: lacing 255, 255, 10 gives a page of 27 + 3 + 520 bytes.
    for (size_t at = 0; at + 27 <= file.size();) {
        const uint8_t *h = &file[at];
        int segments = h[26];
        size_t body = at + 27 + segments, size = 27 + segments;
        for (int i = 0; i < segments; i++) size += h[27 + i];
        long pageSerial = h[14] | h[15] << 8 | h[16] << 16 | (long)h[17] << 24;
        bool bos = h[5] & 2;
        // The first beginning-of-stream page whose first packet starts with 0x80 and "theora"
        // fixes the serial, and pages of every other serial are skipped.
        if (bos && serial < 0 && body + 7 <= file.size() && file[body] == 0x80 &&
            memcmp(&file[body + 1], "theora", 6) == 0)
            serial = pageSerial;
        if (pageSerial == serial) {
            bool entry = false;
            size_t p = body;
            for (int i = 0; i < segments; i++) {
                int lace = h[27 + i];
                // The packet buffer is not cleared between pages, so a packet whose last lace is
                // 255 carries on into the stream's next page.
                packet.insert(packet.end(), file.begin() + p, file.begin() + p + lace);
                p += lace;
                if (lace == 255) continue;
                // A packet ends here.
                if (!packet.empty() && (packet[0] & 0x80)) {
                    headers++;
                } else {
                    // A page gets one entry, made at the first frame packet that ends in it,
                    // holding its file offset and the number of frames before it.
                    if (!entry) t.Pages.push_back({(int)at, frames, 0, 0});
                    entry = true;
                    bool key = !packet.empty() && !(packet[0] & 0x40);
                    t.Keys.push_back(key);
                    if (key) t.Pages.back().KeyFlag = 1;
                    t.Pages.back().FrameCount++;
                    frames++;
                }
                packet.clear();
            }
        }
        at += size;
    }
    if (!t.Pages.empty()) t.Pages[0].Offset = 0;
    return t;
}

ReferenceDecode DecodeAllFrames(const MovieBytes &file)
{
    ReferenceDecode out;
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    theora_info info;
    theora_comment comment;
    theora_state decoder;
    ogg_sync_init(&sync);
    theora_info_init(&info);
    theora_comment_init(&comment);
    memset(&stream, 0, sizeof stream);
    memset(&decoder, 0, sizeof decoder);
    char *buffer = ogg_sync_buffer(&sync, (long)file.size());
    memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, (long)file.size());
    int headers = 0;
    bool streaming = false;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        // Each beginning-of-stream page is tried on a trial stream. The first whose first packet
        // decodes as a Theora header is adopted and counts as header one.
        if (!streaming && ogg_page_bos(&page)) {
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page));
            ogg_stream_pagein(&test, &page);
            if (ogg_stream_packetout(&test, &packet) == 1 && theora_decode_header(&info, &comment, &packet) == 0) {
                stream = test;
                streaming = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
            continue;
        }
        // Once a stream is adopted, pages of any other serial fail pagein and are skipped.
        if (!streaming || ogg_stream_pagein(&stream, &page) != 0) continue;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            // The next two packets are the remaining headers, and after the third the decoder is
            // set up and the frame size is read.
            if (headers < 3) {
                theora_decode_header(&info, &comment, &packet);
                if (++headers == 3) {
                    theora_decode_init(&decoder, &info);
                    out.Width = (int)info.width;
                    out.Height = (int)info.height;
                }
                continue;
            }
            theora_decode_packetin(&decoder, &packet);
            yuv_buffer yuv;
            theora_decode_YUVout(&decoder, &yuv);
            MovieBytes luma((size_t)out.Width * out.Height);
            // Rows are copied by the plane's stride into a tightly packed Width × Height buffer.
            for (int y = 0; y < out.Height; y++)
                memcpy(&luma[(size_t)y * out.Width], yuv.y + (intptr_t)y * yuv.y_stride, out.Width);
            out.Luma.push_back(luma);
        }
    }
    // The decoder is cleared only when its setup ran after the third header.
    if (headers == 3) theora_clear(&decoder);
    ogg_stream_clear(&stream);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
    ogg_sync_clear(&sync);
    return out;
}

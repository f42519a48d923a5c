// The JPEG loader: libjpeg decodes, fed from the DataStream through a source
// manager of our own; this is the glue. Grey files give one byte a pixel,
// colour files three, blue first. A stream that ends early is finished with
// an end-of-image marker, as libjpeg does after one in the file, so a cut
// file still loads. libjpeg leaves by longjmp through the error exit, so
// nothing in the frames it jumps across has a destructor, and what the error
// path frees is volatile.
#include "core/memory.h"
#include "core/size_check.h"
#include "image/image_loader.h"
#include "image/loader_stream.h"
#include <setjmp.h>
#include <string.h>
#include <stdio.h>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>
#include <jerror.h>

namespace {

// The input buffer holds the whole stream up to 1 MiB: libjpeg leaves its fast
// path near the end of every buffer it is handed, so a 256 × 256 file read
// 4 KiB at a time decodes about a seventh slower than the same bytes handed
// over at once.
enum { MinInputBuffer = 4096, MaxInputBuffer = 1 << 20 };

struct JPEGStreamSource {
    jpeg_source_mgr Manager;  // first, so that libjpeg's pointer is ours
    JOCTET *Buffer;
    int BufferSize;
    int StartOfFile;
    DataStream *Stream;
    int End;  // the stream's length, measured when it was attached at its start
};

struct JPEGErrorManager {
    jpeg_error_mgr Manager;  // first, so that libjpeg's pointer is ours
    jmp_buf Return;
};

// Reports the error as libjpeg would and returns to the loader.
void ExitJPEGError(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(((JPEGErrorManager *)cinfo->err)->Return, 1);
}

void InitJPEGSource(j_decompress_ptr cinfo) { ((JPEGStreamSource *)cinfo->src)->StartOfFile = 1; }

boolean FillJPEGSource(j_decompress_ptr cinfo)
{
    JPEGStreamSource *source = (JPEGStreamSource *)cinfo->src;
    DataStream *stream = source->Stream;
    int position = stream->Functions.Tell(stream->Handle);
    int count = position < 0 || source->End < position ? 0 : source->End - position;
    if (count > source->BufferSize) count = source->BufferSize;
    if (count > 0 && ReadExact(stream, source->Buffer, (unsigned)count) < 0) count = 0;
    if (count == 0) {
        if (source->StartOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->Buffer[0] = 0xFF;
        source->Buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->Manager.next_input_byte = source->Buffer;
    source->Manager.bytes_in_buffer = (size_t)count;
    source->StartOfFile = 0;
    return TRUE;
}

void SkipJPEGSource(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr *m = cinfo->src;
    while (count > (long)m->bytes_in_buffer) {
        count -= (long)m->bytes_in_buffer;
        FillJPEGSource(cinfo);
    }
    m->next_input_byte += count;
    m->bytes_in_buffer -= (size_t)count;
}

void TermJPEGSource(j_decompress_ptr) {}

void AttachJPEGStream(j_decompress_ptr cinfo, DataStream *stream)
{
    int start = stream->Functions.Tell(stream->Handle);
    int length = StreamBytesFromHere(stream);
    if (!cinfo->src) {
        int size = length < MinInputBuffer ? MinInputBuffer : length > MaxInputBuffer ? MaxInputBuffer : length;
        JPEGStreamSource *made = (JPEGStreamSource *)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT,
                                                                                sizeof(JPEGStreamSource));
        made->Buffer = (JOCTET *)(*cinfo->mem->alloc_large)((j_common_ptr)cinfo, JPOOL_PERMANENT, (size_t)size);
        made->BufferSize = size;
        cinfo->src = &made->Manager;
    }
    JPEGStreamSource *source = (JPEGStreamSource *)cinfo->src;
    source->Manager.init_source = InitJPEGSource;
    source->Manager.fill_input_buffer = FillJPEGSource;
    source->Manager.skip_input_data = SkipJPEGSource;
    source->Manager.resync_to_restart = jpeg_resync_to_restart;
    source->Manager.term_source = TermJPEGSource;
    source->Stream = stream;
    source->End = start < 0 || length < 0 ? -1 : start + length;
    source->Manager.bytes_in_buffer = 0;
    source->Manager.next_input_byte = nullptr;
}

// Rows straight into the pixel block; libjpeg's own colour conversion writes
// colour files blue first where it can, else the bytes are turned here.
void ReadRows(j_decompress_ptr cinfo, uint8_t *pixels, int pitch, bool reverse)
{
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[4];
        int want = 0;
        for (; want < 4 && cinfo->output_scanline + want < cinfo->output_height; want++) {
            rows[want] = pixels + (intptr_t)(cinfo->output_scanline + want) * pitch;
        }
        int got = (int)jpeg_read_scanlines(cinfo, rows, (JDIMENSION)want);
        if (reverse) {
            for (int r = 0; r < got; r++) {
                for (JDIMENSION x = 0; x < cinfo->output_width; x++) {
                    uint8_t *p = rows[r] + x * 3, t = p[0];
                    p[0] = p[2];
                    p[2] = t;
                }
            }
        }
        if (got == 0) ERREXIT(cinfo, JERR_BAD_STATE);  // our source never suspends
    }
}

// Everything between the return point and the end: the decoded image into
// *pixels and the result, or -1 for a file that has no layout here.
int Decode(j_decompress_ptr cinfo, DataStream *stream, uint8_t *volatile *pixels, GraphImage *result)
{
    jpeg_create_decompress(cinfo);
    AttachJPEGStream(cinfo, stream);
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->out_color_space == JCS_RGB) cinfo->out_color_space = JCS_EXT_BGR;
    jpeg_calc_output_dimensions(cinfo);
    int components = cinfo->output_components;
    bool reverse = components == 3 && cinfo->out_color_space != JCS_EXT_BGR;

    // Files of four components (CMYK, YCCK) have no layout here; the next
    // loader is tried.
    if (components != 1 && components != 3) return -1;
    int pitch, size, checked;
    if (CheckedImageSize(cinfo->output_width, cinfo->output_height, components, &checked) < 0) return -1;
    pitch = (int)cinfo->output_width * components;
    if (CheckedBlockSize(cinfo->output_height, pitch, &size) < 0) return -1;
    *pixels = (uint8_t *)MV_ALLOC(size);
    if (!*pixels) return -1;

    jpeg_start_decompress(cinfo);
    ReadRows(cinfo, *pixels, pitch, reverse);
    jpeg_finish_decompress(cinfo);
    if (components == 1) MakeGray8PixelFormat(&result->Format);
    else MakeRGB888PixelFormat(&result->Format);
    result->Width = (int)cinfo->output_width;
    result->Height = (int)cinfo->output_height;
    result->Pitch = pitch;
    result->Pixels = *pixels;
    return 0;
}

}  // namespace

int DecodeJPEGImage(DataStream *stream, GraphImage *result)
{
    jpeg_decompress_struct cinfo;
    JPEGErrorManager error;
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ExitJPEGError;
    uint8_t *volatile pixels = nullptr;
    volatile int r = -1;
    if (setjmp(error.Return) == 0) r = Decode(&cinfo, stream, &pixels, result);
    jpeg_destroy_decompress(&cinfo);
    if (r < 0) MV_FREE(pixels);
    return r;
}

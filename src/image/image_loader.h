// Image loading: every image the library reads, from a data file (plain or an
// archive member) or from a block of memory, is offered to a chain of loaders
// until one decodes it into a GraphImage; the front end then mirrors it or
// hands it back as DIB data. A second entry loads the image's alpha companion,
// the file with "_a" before the extension.
#pragma once
#include "file/stream.h"
#include "image/dib.h"
#include "image/graph_image.h"

// 0 when the loader recognised the stream and filled every field of the result
// (Format, Width, Height, Pitch and an owned pixel block); anything else when
// the data is not its format or could not be decoded, with nothing left
// allocated (the fields it wrote are then ignored). The stream starts at 0 and
// the loader may seek anywhere in it.
typedef int (*ImageLoader)(DataStream *stream, GraphImage *result);

int DecodeBMPImage(DataStream *stream, GraphImage *result);
int DecodeJPEGImage(DataStream *stream, GraphImage *result);
int DecodePNGImage(DataStream *stream, GraphImage *result);
int DecodeBGRAImage(DataStream *stream, GraphImage *result);
int DecodeTGAImage(DataStream *stream, GraphImage *result);
int DecodeDDSImage(DataStream *stream, GraphImage *result);

// The built-in loaders in trial order, ended by a null entry: those that check
// a signature first, TGA (which has none at its start) after them, DDS last.
extern const ImageLoader BuiltinImageLoaders[7];

enum { UserImageLoaderSlots = 10 };

// The image subsystem's settings. Nothing in the library changes them: they
// keep their start values (all 0) unless a caller sets them.
struct ImageState {
    // Tried before the built-in loaders, in slot order.
    ImageLoader UserImageLoaders[UserImageLoaderSlots];
    int UserImageLoaderCount;
    // DIB sections for 16-bit targets are made with 24 bits.
    int Force24BitDIB;
};

extern ImageState Images;

// Offers the stream to the user loaders and then to the built-in ones, each
// from offset 0 and with the record cleared, until one accepts it: 0, or -1
// when none did.
int RunImageLoaders(DataStream *stream, GraphImage *image);

// Reads an image from the file `name` (fromMemory 0) or from the block
// (fromMemory not 0). With wantDIB 0 the image goes into *image; otherwise a
// 1,068-byte DIB header goes into *header and the bits into *bits, both tracked
// blocks that the caller frees. mirror exactly 1 mirrors left to right. 0 or
// -1; on failure nothing is allocated and the outputs are untouched.
int ReadImageSource(const char *name, const void *memory, int memorySize, int fromMemory, int wantDIB,
                    int mirror, GraphImage *image, DIBInfo **header, void **bits);
int ReadGraphImage(const char *name, const void *memory, int memorySize, int fromMemory, GraphImage *image,
                   int mirror);

// -1 when the image failed; 0 when the image and its alpha image were read; 1
// when only the image was. The companion is looked for with alphaFromMemory 0
// (as a file: "_a" before the last dot of the name, or at its end) or with
// alphaFromMemory 1 and an alpha block; never without an alpha record.
int ReadGraphImageWithAlpha(const char *name, const void *memory, int memorySize, int fromMemory,
                            const void *alphaMemory, int alphaSize, int alphaFromMemory, GraphImage *image,
                            GraphImage *alphaImage, int mirror);

// The companion file name of `name` into a buffer of `size` bytes: 0, or -1
// when it would not fit.
int MakeAlphaCompanionName(const char *name, char *buffer, int size);

// Steps a data file over spaces, line feeds and carriage returns and leaves it
// on the next other byte (the result of the step back); at the end of the file
// sets *end (when given) to 1 and returns the idle check's result.
int SkipStreamBlanks(int file, int *end);

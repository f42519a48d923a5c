// The LZ format of compressed archive members. A stream is a 9-byte header
// (decoded size, the stream's whole length, the escape byte E) and tokens:
// a byte other than E is itself; E E is one byte E; E and a match code is a
// match of 4 to 8,195 bytes at a distance given in 1, 2 or 3 bytes, or one
// byte further back than the previous match.
#pragma once
#include <stdint.h>

const uint32_t ArchiveLzHeaderSize = 9;

// The decoded size that the header of a stream of streamSize bytes gives, or
// -1 when there is no whole header.
int64_t ArchiveLzDecodedSize(const void *stream, uint32_t streamSize);

// Decodes the stream of streamSize bytes into dest, which holds destSize bytes.
// With a null dest nothing is decoded and the header's decoded size is returned.
// Returns the decoded size, or -1 for a stream that does not fit exactly: the
// header's sizes differ from streamSize and destSize, a token would write past
// destSize or reach back before the start, a repeated distance comes before any
// match, the tokens end early or the output is short. Nothing is read outside
// the stream or written outside dest.
int64_t DecodeArchiveLz(const void *stream, uint32_t streamSize, void *dest, uint32_t destSize);

// Whether a 64-bit build decodes with the 32-byte escape windows of a 32-bit
// build, in place of its own 64-byte ones: tests turn it on to run the form
// the 32-bit library runs. A 32-bit build has only that form.
extern bool LzNarrowWindow;

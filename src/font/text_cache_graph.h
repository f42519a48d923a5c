// The texture cache's graphs in the Windows build: the cache graph made and
// filled, glyphs transferred into it, and the texture formats it is made in.
#pragma once
#include "core/rect.h"
#include "font/font_state.h"

int TextureGraphsInUse();
const PixelFormat *TextureCacheGraphFormat(int alphaChannel, int alphaTest);
int MakeTextCacheGraph(FontRecord *f, int *notify);
int TransferToTextCacheGraph(FontRecord *f, const IntRect *rect, int x, int y);
void DeleteTextCacheGraph(int graph);

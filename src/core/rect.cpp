/*
 * Clips, orders and measures IntRect values in place; each routine answers 0 and changes only the
 * rectangles it is given.
 */
#include "core/rect.h"

int ClipRectByRect(IntRect *a, const IntRect *b)
{
    // An inverted a is first collapsed to zero width or height, so that clamping each edge into an
    // ordered b's range below keeps left before right and top before bottom.
    if (a->left > a->right) a->right = a->left;
    if (a->top > a->bottom) a->bottom = a->top;

    if (b->bottom < a->bottom) a->bottom = b->bottom;
    else if (b->top > a->bottom) a->bottom = b->top;

    if (b->bottom < a->top) a->top = b->bottom;
    else if (b->top > a->top) a->top = b->top;

    if (b->right < a->right) a->right = b->right;
    else if (b->left > a->right) a->right = b->left;

    if (b->right < a->left) a->left = b->right;
    else if (b->left > a->left) a->left = b->left;
    return 0;
}

int OrderRectCorners(IntRect *r)
{
    if (r->right < r->left) {
        int32_t t = r->left;
        r->left = r->right;
        r->right = t;
    }
    if (r->bottom < r->top) {
        int32_t t = r->top;
        r->top = r->bottom;
        r->bottom = t;
    }
    return 0;
}

int MeasureRect(const IntRect *r, int *width, int *height)
{
    if (width) *width = r->right - r->left;
    if (height) *height = r->bottom - r->top;
    return 0;
}

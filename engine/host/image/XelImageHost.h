// Functions of the host engine's XEL_Image beyond those of the device's engine, for
// tools and tests that look into a drawing.
#ifndef QX_HOST_XEL_IMAGE_HOST_H
#define QX_HOST_XEL_IMAGE_HOST_H

#include "MapData/XEL_Types.h"

// The boxes (image pixels, right and bottom exclusive) of the labels placed by the last
// drawing, one per label or one per glyph of a label that follows a curve: writes at most
// `capacity` boxes and, when `labels` is not null, the label of each (0, 1, ...); returns
// how many boxes there are. -1 for a null image, or a null array with a capacity above 0.
int XelHostImageLabelBoxes(XEL_IMAGE image, RECT* boxes, int* labels, int capacity);
// The number of labels placed by the last drawing; -1 for a null image.
int XelHostImageLabelCount(XEL_IMAGE image);
// The text of label `label` (0, 1, ...) of the last drawing into `text` of `room` bytes,
// cut at a character; its length in bytes, or -1 for a null image or buffer or no such
// label.
int XelHostImageLabelText(XEL_IMAGE image, int label, char* text, int room);

// Sets the most label shapes and bytes the image's label cache holds (0 for either: the
// engine's own limit, docs/host-engine.md "Memory"); 1, or 0 for a null image.
int XelHostImageSetLabelCacheLimits(XEL_IMAGE image, int shapes, int bytes);
// The number of label shapes the cache holds; writes the bytes they take where `bytes` is
// not null. -1 for a null image.
int XelHostImageLabelCache(XEL_IMAGE image, long* bytes);

// Sets the most features and points that one drawing holds (0 for either: the engine's
// own limit, docs/host-engine.md "Memory"); 1, or 0 for a null image.
int XelHostImageSetHoldLimits(XEL_IMAGE image, int features, int points);
// The number of features the last drawing held; writes the number of their points and
// their least priority (128 when none) where the pointers are not null. -1 for a null
// image.
int XelHostImageHeld(XEL_IMAGE image, int* points, int* leastPriority);

// Writes the image's pixels as last drawn to a PNG file (under a temporary name renamed
// at the end); 1 on success, 0 on failure.
int XelHostImageWritePng(XEL_IMAGE image, const char* path);

#endif  // QX_HOST_XEL_IMAGE_HOST_H

// PNG encoding of the pixels of a memory device context (16-bit RGB 5-6-5 or 32-bit
// 0x00RRGGBB rows), and writing a file under a temporary name renamed at the
// end, so that a reader never sees half a file.
#ifndef QXMAP_PNG_IMAGE_H
#define QXMAP_PNG_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace QxMap {

// The PNG (8-bit RGB) of width x height pixels read from `pixels`, rows from the top,
// `stride` bytes apart; throws a job error when encoding fails.
std::vector<std::uint8_t> EncodePng(const void* pixels, int width, int height, int stride,
                                    int bitsPerPixel);

// Throws a job error naming `path` when it holds something that a new picture must not
// replace: a folder, or a file that is not a PNG image. No file, or a PNG, passes.
void CheckReplaceablePng(const std::string& path);

// Writes `bytes` to `path` through a temporary file in the same folder; throws a job
// error naming the path when it cannot.
void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace QxMap

#endif  // QXMAP_PNG_IMAGE_H

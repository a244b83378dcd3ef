// libpng encoding into memory and the replace-at-the-end file write.
#include "PngImage.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CliError.h"

namespace QxMap {
namespace {

constexpr int kCompressionLevel = 1;

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Widens one row of the device context into 8-bit RGB.
void ConvertRow(const std::uint8_t* row, int width, int bitsPerPixel, std::uint8_t* rgb) {
  for (int x = 0; x < width; ++x) {
    if (bitsPerPixel == 16) {
      unsigned v = static_cast<unsigned>(row[2 * x]) | (static_cast<unsigned>(row[2 * x + 1]) << 8);
      unsigned r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
      rgb[3 * x] = static_cast<std::uint8_t>((r * 255 + 15) / 31);
      rgb[3 * x + 1] = static_cast<std::uint8_t>((g * 255 + 31) / 63);
      rgb[3 * x + 2] = static_cast<std::uint8_t>((b * 255 + 15) / 31);
    } else {
      // 0x00RRGGBB little-endian: blue, green, red, unused.
      rgb[3 * x] = row[4 * x + 2];
      rgb[3 * x + 1] = row[4 * x + 1];
      rgb[3 * x + 2] = row[4 * x];
    }
  }
}

// The libpng calls, kept apart: its errors come back by longjmp, which must not cross
// objects with destructors. 1 on success.
int WritePng(std::vector<std::uint8_t>* out, std::uint8_t** rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return 0;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, out, AppendToVector, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Map pictures are large areas of one colour: the fastest level without row filters
  // encodes several times faster than the default and the file is about as small.
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return 1;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const void* pixels, int width, int height, int stride,
                                    int bitsPerPixel) {
  if (pixels == nullptr || width < 1 || height < 1 ||
      (bitsPerPixel != 16 && bitsPerPixel != 32) || stride < width * (bitsPerPixel / 8)) {
    throw JobError("no pixels to encode");
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3 * height);
  std::vector<std::uint8_t*> rows(height);
  const auto* source = static_cast<const std::uint8_t*>(pixels);
  for (int y = 0; y < height; ++y) {
    rows[y] = &rgb[static_cast<std::size_t>(y) * width * 3];
    ConvertRow(source + static_cast<std::size_t>(y) * stride, width, bitsPerPixel, rows[y]);
  }
  std::vector<std::uint8_t> png;
  if (!WritePng(&png, rows.data(), width, height)) throw JobError("PNG encoding failed");
  return png;
}

void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) throw JobError("cannot write " + path + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = errno;
      close(fd);
      unlink(name.data());
      throw JobError("cannot write " + path + ": " + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file readable by its owner only; a picture is for everyone.
  if (fchmod(fd, 0644) != 0 || close(fd) != 0) {
    int error = errno;
    unlink(name.data());
    throw JobError("cannot write " + path + ": " + std::strerror(error));
  }
  if (std::rename(name.data(), path.c_str()) != 0) {
    int error = errno;
    unlink(name.data());
    throw JobError("cannot write " + path + ": " + std::strerror(error));
  }
}

}  // namespace QxMap

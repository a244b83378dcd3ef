// PNG encoding into memory (libdeflate for the compressed stream, the chunks written
// here) and the replace-at-the-end file write.
#include "PngImage.h"

#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CliError.h"

namespace QxMap {
namespace {

// Map pictures are large areas of one colour: libdeflate's fastest level on unfiltered
// rows encodes a view several times faster than zlib's default with its filters, and the
// file comes out smaller.
constexpr int kCompressionLevel = 1;
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourRgb = 2;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::size_t kBytesPerPixel = 3;

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC-32 of type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
              std::size_t size) {
  PutBig32(out, static_cast<std::uint32_t>(size));
  std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  PutBig32(out, libdeflate_crc32(0, out.data() + typeAt, size + 4));
}

// 5- and 6-bit channels widened to 8 bits, rounded to the nearest.
struct ChannelTables {
  std::uint8_t five[32];
  std::uint8_t six[64];
  ChannelTables() {
    for (unsigned v = 0; v < 32; ++v) five[v] = static_cast<std::uint8_t>((v * 255 + 15) / 31);
    for (unsigned v = 0; v < 64; ++v) six[v] = static_cast<std::uint8_t>((v * 255 + 31) / 63);
  }
};
const ChannelTables kChannels;

// Widens one row of the device context into 8-bit RGB.
void ConvertRow(const std::uint8_t* row, int width, int bitsPerPixel, std::uint8_t* rgb) {
  if (bitsPerPixel == 16) {
    for (int x = 0; x < width; ++x, rgb += kBytesPerPixel) {
      unsigned v = static_cast<unsigned>(row[2 * x]) | (static_cast<unsigned>(row[2 * x + 1]) << 8);
      rgb[0] = kChannels.five[(v >> 11) & 0x1F];
      rgb[1] = kChannels.six[(v >> 5) & 0x3F];
      rgb[2] = kChannels.five[v & 0x1F];
    }
    return;
  }
  // 0x00RRGGBB little-endian: blue, green, red, unused.
  for (int x = 0; x < width; ++x, rgb += kBytesPerPixel) {
    rgb[0] = row[4 * x + 2];
    rgb[1] = row[4 * x + 1];
    rgb[2] = row[4 * x];
  }
}

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// What one thread's encodings reuse: the compressor and the two large buffers, so that a
// view costs no fresh pages.
struct EncodeRoom {
  std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> stream;
};

}  // namespace

std::vector<std::uint8_t> EncodePng(const void* pixels, int width, int height, int stride,
                                    int bitsPerPixel) {
  if (pixels == nullptr || width < 1 || height < 1 ||
      (bitsPerPixel != 16 && bitsPerPixel != 32) || stride < width * (bitsPerPixel / 8)) {
    throw JobError("no pixels to encode");
  }
  // The image data: every row opens with its filter type.
  thread_local EncodeRoom room;
  const std::size_t rowBytes = 1 + kBytesPerPixel * static_cast<std::size_t>(width);
  std::vector<std::uint8_t>& rows = room.rows;
  rows.resize(rowBytes * static_cast<std::size_t>(height));
  const auto* source = static_cast<const std::uint8_t*>(pixels);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = &rows[static_cast<std::size_t>(y) * rowBytes];
    row[0] = kFilterNone;
    ConvertRow(source + static_cast<std::size_t>(y) * stride, width, bitsPerPixel, row + 1);
  }
  if (room.compressor == nullptr) room.compressor.reset(libdeflate_alloc_compressor(kCompressionLevel));
  libdeflate_compressor* compressor = room.compressor.get();
  if (compressor == nullptr) throw JobError("PNG encoding failed: no memory");
  std::vector<std::uint8_t>& stream = room.stream;
  stream.resize(libdeflate_zlib_compress_bound(compressor, rows.size()));
  std::size_t streamSize = libdeflate_zlib_compress(compressor, rows.data(), rows.size(),
                                                    stream.data(), stream.size());
  if (streamSize == 0) throw JobError("PNG encoding failed");

  std::vector<std::uint8_t> png(kSignature, kSignature + sizeof kSignature);
  png.reserve(sizeof kSignature + 3 * 12 + 13 + streamSize);
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(width));
  PutBig32(header, static_cast<std::uint32_t>(height));
  // Depth, colour type, then compression, filter method and interlace: all 0.
  header.insert(header.end(), {kBitDepth, kColourRgb, 0, 0, 0});
  PutChunk(png, "IHDR", header.data(), header.size());
  PutChunk(png, "IDAT", stream.data(), streamSize);
  PutChunk(png, "IEND", nullptr, 0);
  return png;
}

void CheckReplaceablePng(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) throw JobError("cannot write " + path + ": it is a folder");
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char start[sizeof kSignature] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::size_t read = file != nullptr ? std::fread(start, 1, sizeof start, file) : 0;
  if (file != nullptr) std::fclose(file);
  if (read != sizeof start || std::memcmp(start, kSignature, sizeof start) != 0) {
    throw JobError(path + " exists and is not a PNG file; it is left as it is");
  }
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

/*
 * Writes RGB pictures to PNG files, reads such files back and compares two pictures pixel by
 * pixel. Writing filters the rows, packs them with zlib and wraps the result in chunks; reading
 * takes the same steps backwards, and also accepts RGBA and row filters that the writer does not
 * use. The comparison works in memory on two pictures of equal size and can paint a third that
 * shows where they differ. Failures come back as false, from the reader with a reason if the
 * caller gave a string for it.
 */
#include "tests/gui/screenshot.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores its numbers with the high byte first: a width of 800 (0x320) becomes 00 00 03 20.
void PutBig32(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// Needs four readable bytes at p. Each is widened to unsigned before its shift, so a high byte of
// 0x80 or more does not reach the sign bit of an int.
uint32_t GetBig32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The length counts the data alone, while the checksum covers kind and data but not the length.
// That is why start is taken after the length is written. Empty data is valid, as in IEND.
void PutChunk(std::vector<uint8_t>* out, const char* kind, const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out->size();
  out->insert(out->end(), kind, kind + 4);
  out->insert(out->end(), data.begin(), data.end());
  PutBig32(out, static_cast<uint32_t>(crc32(0, out->data() + start, static_cast<uInt>(out->size() - start))));
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. With 10, 20
// and 12 the target is 18, the distances are 8, 2 and 6, and b wins. Ties go to a, then b; another
// order would decode wrong pixels.
int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}
}  // namespace

bool WritePng(const std::string& path, const RgbImage& image) {
  const size_t stride = static_cast<size_t>(image.width) * 3;
  // Each row with the "up" filter: flat window pictures compress well.
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(2);
    const uint8_t* row = image.At(0, y);
    // The row above the first counts as zero. Differences wrap modulo 256: 5 under 10 is stored as
    // 251, and the reader gets 251 + 10 = 261, which is 5 again in a byte.
    for (size_t i = 0; i < stride; ++i) raw.push_back(static_cast<uint8_t>(row[i] - (y ? row[i - stride] : 0)));
  }
  // compressBound gives the largest size the result can have; compress2 replaces it with the real
  // one, to which the buffer is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  packed.resize(packed_size);
  std::vector<uint8_t> out(kSignature, kSignature + 8);
  std::vector<uint8_t> header;
  PutBig32(&header, static_cast<uint32_t>(image.width));
  PutBig32(&header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, not interlaced
  PutChunk(&out, "IHDR", header);
  PutChunk(&out, "IDAT", packed);
  PutChunk(&out, "IEND", {});
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  return f && std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
}

bool ReadPng(const std::string& path, RgbImage* image, std::string* error) {
  std::vector<uint8_t> file;
  {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return Fail(error, "cannot open " + path);
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) file.insert(file.end(), buffer, buffer + n);
  }
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return Fail(error, path + ": not a PNG file");
  uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<uint8_t> packed;
  // A chunk takes at least 12 bytes: length, kind and checksum of four each.
  for (size_t pos = 8; pos + 12 <= file.size();) {
    const uint32_t n = GetBig32(&file[pos]);
    // The loop condition makes this subtraction safe from wrapping, whereas adding a huge n to pos
    // could overflow where size_t has 32 bits.
    if (n > file.size() - pos - 12) return Fail(error, path + ": chunk runs past the end");
    const uint8_t* kind = &file[pos + 4];
    const uint8_t* data = &file[pos + 8];
    if (std::memcmp(kind, "IHDR", 4) == 0) {
      if (n < 13) return Fail(error, path + ": short header");
      width = GetBig32(data);
      height = GetBig32(data + 4);
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
        return Fail(error, path + ": only 8-bit RGB or RGBA pictures, not interlaced");
      channels = data[9] == 2 ? 3 : 4;
    } else if (std::memcmp(kind, "IDAT", 4) == 0) {
      // The picture data may be spread over several chunks that form one zlib stream, so they are
      // joined before unpacking.
      packed.insert(packed.end(), data, data + n);
    } else if (std::memcmp(kind, "IEND", 4) == 0) {
      break;
    }
    pos += 12 + n;
  }
  // channels is still 0 when no header was found. The size limit keeps the buffer below 32 bits:
  // 16384 rows of 4 * 16384 + 1 bytes are about 1.07 billion.
  if (!channels || width == 0 || height == 0 || width > 16384 || height > 16384)
    return Fail(error, path + ": no usable header");
  const size_t stride = static_cast<size_t>(width) * channels;
  std::vector<uint8_t> raw((stride + 1) * height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &raw_size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      raw_size != raw.size())
    return Fail(error, path + ": damaged picture data");
  *image = RgbImage(static_cast<int>(width), static_cast<int>(height));
  // Starts as zeros, which stand for the row above the first.
  std::vector<uint8_t> previous(stride, 0), line(stride);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    for (size_t i = 0; i < stride; ++i) {
      // The same channel of the pixel to the left, already decoded; the first pixel of a row has
      // none and uses 0.
      const int a = i >= static_cast<size_t>(channels) ? line[i - channels] : 0;
      const int b = previous[i];
      const int c = i >= static_cast<size_t>(channels) ? previous[i - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        default: return Fail(error, path + ": unknown row filter");
      }
      line[i] = static_cast<uint8_t>(in[i] + predicted);
    }
    // Copies three bytes of each pixel, which drops the alpha value of an RGBA file.
    for (uint32_t x = 0; x < width; ++x)
      std::memcpy(image->At(static_cast<int>(x), static_cast<int>(y)), &line[x * channels], 3);
    previous.swap(line);
  }
  return true;
}

ImageComparison CompareImages(const RgbImage& expected, const RgbImage& actual, int tolerance,
                              const std::vector<ExcludedRect>& excluded, RgbImage* diff) {
  ImageComparison result;
  result.same_size = expected.width == actual.width && expected.height == actual.height;
  // Pictures of different size are not compared: diff stays untouched, so callers look at
  // same_size before the counts.
  if (!result.same_size) return result;
  if (diff) *diff = RgbImage(expected.width, expected.height);
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      bool skip = false;
      // Right and bottom edges are outside: x 10 with width 5 covers columns 10 to 14.
      for (const ExcludedRect& r : excluded)
        skip = skip || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
      const uint8_t* e = expected.At(x, y);
      const uint8_t* a = actual.At(x, y);
      bool off = false;
      // One channel is enough to make a pixel differ, and a difference equal to the tolerance
      // still passes: with 8, 100 against 108 is fine and 109 is off.
      for (int k = 0; k < 3 && !skip; ++k) off = off || std::abs(e[k] - a[k]) > tolerance;
      if (!skip) {
        ++result.counted;
        if (off) ++result.off;
      }
      if (diff) {
        uint8_t* d = diff->At(x, y);
        if (skip) {
          d[0] = 0, d[1] = 0, d[2] = 255;
        } else if (off) {
          d[0] = 255, d[1] = 0, d[2] = 0;
        } else {
          // Matching pixels are drawn pale, 0 as 128 and 255 as 255, so that red differences and
          // blue excluded areas stand out.
          for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(128 + e[k] / 2);
        }
      }
    }
  }
  return result;
}

/*
 * Reads a graph recording as a stream of bytes, from memory or from an open file, behind one
 * position that Seek, ReadByte and Read share. ReadHeader goes back to the start, checks the magic
 * and leaves the position just past the first header, where the records begin. SaveAs writes a
 * fresh first header and then copies the rest in blocks until a short read marks the end.
 */
#include "graphics/play/picture.h"

#include <algorithm>
#include <cstring>

#include "graphics/format/graphfile.h"
#include "graphics/record/recorder.h"

namespace {
int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
}
void PutLe32(std::string* out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
}  // namespace

KPXPicture::KPXPicture() : colour_(GraphParameters()[kGpColour]) {}

bool KPXPicture::ReadHeader() {
  Seek(0);
  uint8_t head[kGraphHeaderBytes];
  if (Read(kGraphHeaderBytes, head) != kGraphHeaderBytes) return false;
  if (static_cast<uint32_t>(Le32(head)) != kGraphMagic) return false;
  // A second ReadHeader checks the magic again but keeps the sizes, so a set_size or
  // set_fixed_aspect made in between survives.
  if (!header_read_) {
    width_ = Le32(head + 4);
    height_ = Le32(head + 8);
    fixed_aspect_ = width_ != 0 && height_ != 0;
    header_read_ = true;
  }
  return true;
}

void KPXPicture::SaveAs(std::string* out) {
  Seek(0);
  uint8_t head[kGraphHeaderBytes];
  // The stored header is read just to move past it; the one written comes from the current sizes.
  Read(kGraphHeaderBytes, head);
  PutLe32(out, kGraphMagic);
  PutLe32(out, static_cast<uint32_t>(fixed_aspect_ ? width_ : 0));
  PutLe32(out, static_cast<uint32_t>(fixed_aspect_ ? height_ : 0));
  uint8_t block[256];
  for (;;) {
    const int64_t n = Read(sizeof block, block);
    out->append(reinterpret_cast<const char*>(block), static_cast<size_t>(n));
    if (n < static_cast<int64_t>(sizeof block)) break;
  }
}

PictureMem::PictureMem(std::FILE* stream) {
  if (stream == nullptr) return;
  std::rewind(stream);
  uint8_t block[256];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, stream)) > 0) data_.insert(data_.end(), block, block + n);
  std::fclose(stream);
}

int PictureMem::ReadByte() {
  if (position_ < 0 || position_ >= static_cast<int64_t>(data_.size())) return -1;
  return data_[static_cast<size_t>(position_++)];
}

int64_t PictureMem::Read(int64_t count, uint8_t* buffer) {
  const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(data_.size()) - std::max<int64_t>(position_, 0));
  const int64_t n = std::min(count, left);
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  // The position moves by the full count even after a short read, so the next read finds nothing
  // left and returns 0.
  position_ += count;
  return n;
}

PictureFile::~PictureFile() {
  if (stream_) std::fclose(stream_);
}

void PictureFile::Seek(int64_t position) {
  if (stream_) std::fseek(stream_, static_cast<long>(position), SEEK_SET);
  position_ = position;
}

int PictureFile::ReadByte() {
  const int c = stream_ ? std::fgetc(stream_) : EOF;
  if (c == EOF) return -1;
  ++position_;
  return c;
}

int64_t PictureFile::Read(int64_t count, uint8_t* buffer) {
  const size_t n = stream_ ? std::fread(buffer, 1, static_cast<size_t>(count), stream_) : 0;
  position_ += count;
  return static_cast<int64_t>(n);
}

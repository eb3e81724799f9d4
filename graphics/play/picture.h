// Picture sources: sequential byte access to a graph recording, in memory or
// in an open file, and the recording's first header.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class KPXPicture {
 public:
  virtual ~KPXPicture() = default;
  virtual void Seek(int64_t position) { (void)position; }
  // The next byte 0..255, or -1 at the end.
  virtual int ReadByte() { return -1; }
  // Bytes copied; the position moves by count.
  virtual int64_t Read(int64_t count, uint8_t* buffer) {
    (void)count;
    (void)buffer;
    return 0;
  }

  // From the start: false unless the magic is there. The first header read
  // keeps its sizes (a fixed aspect when both are non-zero).
  bool ReadHeader();
  int PictureColor(int flag) const { return flag != 0 ? colour_ : 0; }
  // The picture with its first header normalised (0 and 0 without a fixed
  // aspect), later headers unchanged.
  void SaveAs(std::string* out);
  void MarkPosition() { mark_ = position_; }
  void ReturnToMark() { Seek(mark_); }

  int64_t position() const { return position_; }
  bool fixed_aspect() const { return fixed_aspect_; }
  void set_fixed_aspect(bool on) { fixed_aspect_ = on; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // The sizes of a fixed aspect (the graph window's fixed proportions).
  void set_size(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }
  bool header_read() const { return header_read_; }
  int colour() const { return colour_; }
  void set_colour(int colour) { colour_ = colour; }

 protected:
  KPXPicture();
  int64_t position_ = 0;

 private:
  int64_t mark_ = 0;
  bool fixed_aspect_ = false;
  int32_t width_ = 0, height_ = 0;
  bool header_read_ = false;
  int colour_ = 1;
};

// A copy of the whole recording in memory.
class PictureMem : public KPXPicture {
 public:
  PictureMem(const uint8_t* data, size_t size) : data_(data, data + size) {}
  // Reads the stream whole (from its start) and closes it.
  explicit PictureMem(std::FILE* stream);
  void Seek(int64_t position) override { position_ = position; }
  int ReadByte() override;
  int64_t Read(int64_t count, uint8_t* buffer) override;
  size_t size() const { return data_.size(); }

 private:
  std::vector<uint8_t> data_;
};

// Over an open stream, which it owns and closes.
class PictureFile : public KPXPicture {
 public:
  explicit PictureFile(std::FILE* stream) : stream_(stream) {}
  ~PictureFile() override;
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  void Seek(int64_t position) override;
  int ReadByte() override;
  int64_t Read(int64_t count, uint8_t* buffer) override;

 private:
  std::FILE* stream_;
};

// Read-only OLE2 compound documents (the container of later Excel
// workbooks) held in memory: the directory's entries and their streams. Every
// block number, chain and count is checked against the file, so a damaged
// container is reported with the fault instead of being read wrong.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Directory entry types.
enum : int { kCompoundStorage = 1, kCompoundStream = 2, kCompoundLockBytes = 3, kCompoundRoot = 5 };

struct CompoundEntry {
  std::string name;  // the low byte of each UTF-16 unit
  int type = 0;
  uint32_t first = 0;
  uint64_t size = 0;
};

class CompoundFile {
 public:
  enum Status { kNotCompound, kOpened, kDamaged };
  // The bytes stay the caller's and must outlive the object.
  Status Open(const uint8_t* data, size_t size);
  const std::string& fault() const { return fault_; }
  // The directory's entries up to the first that is none of the four types.
  const std::vector<CompoundEntry>& entries() const { return entries_; }

 private:
  friend class CompoundStream;
  bool Damaged(const char* fault);
  // Follows a chain from `first` through `table`; false (with the fault) on a
  // block outside `limit`, a loop, or a chain the table does not end.
  bool Chain(uint32_t first, const std::vector<uint32_t>& table, uint64_t limit, std::vector<uint32_t>* out);
  bool ReadTable(const std::vector<uint32_t>& blocks, std::vector<uint32_t>* out);

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint32_t shift_ = 9, mini_shift_ = 6;
  uint64_t sector_ = 512, mini_sector_ = 64, mini_cutoff_ = 4096;
  uint64_t blocks_ = 0;  // whole blocks after the header
  std::vector<uint32_t> fat_, mini_fat_, mini_blocks_;  // mini_blocks_: the root stream's chain
  std::vector<CompoundEntry> entries_;
  bool has_root_ = false;
  std::string fault_;
};

// One stream of an open document: read, end test, seek and tell over its
// bytes, which are gathered from its blocks as they are read.
class CompoundStream {
 public:
  // False (with the fault) for an entry that is no stream or whose chain is
  // damaged or too short for its size.
  bool Open(CompoundFile& file, size_t entry, std::string* fault);
  size_t Read(void* buffer, size_t size, size_t count);
  bool AtEnd() const { return position_ >= size_; }
  // Origin 0 start, 1 current, 2 end; -1 for another origin or a position
  // outside 0 to the size.
  int Seek(int64_t offset, int origin);
  int64_t Tell() const { return static_cast<int64_t>(position_); }
  uint64_t size() const { return size_; }

 private:
  const CompoundFile* file_ = nullptr;
  std::vector<uint32_t> blocks_;
  bool mini_ = false;
  uint64_t size_ = 0, position_ = 0;
};

// The workbook stream ("Workbook" or "Book", any case) of a compound
// document. Returns kNotCompound for other bytes, kDamaged with the fault, or
// kOpened with the stream (empty when the document holds no workbook).
CompoundFile::Status ReadWorkbookStream(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* stream,
                                        std::string* fault);

/*
 * Opens an OLE2 container from bytes in memory and serves its streams through read and seek calls.
 * CompoundFile::Open reads the header, gathers the depot index, loads the depot and walks the
 * directory, in that order because each step finds its blocks through the one before.
 * CompoundStream then follows one entry's chain, in big blocks or in small ones that lie inside
 * the root entry's stream, and copies from the caller's bytes only on Read. ReadWorkbookStream
 * puts the two together to fetch a workbook. Block numbers are checked while tables and chains are
 * built, so Read can use them without further tests.
 */
#include "dataio/formats/compound.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dataio/formats/sheetgrid.h"

namespace {

const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Chain marks: free, end of chain, depot block, depot-index block.
bool IsMark(uint32_t n) { return n >= 0xFFFFFFFCu; }

// Compares lengths first, so a name that merely begins with the wanted text does not match.
bool SameName(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Returns false so that a bool helper can report and leave in one statement; Open uses the comma
// form to return kDamaged instead.
bool CompoundFile::Damaged(const char* fault) {
  fault_ = fault;
  return false;
}

// Each block number indexes the table, whose entry names the next block. With first 5, table[5] =
// 6 and table[6] = 0xFFFFFFFE, the result is {5, 6}. A first number that is itself a mark gives an
// empty chain and true, so callers that need blocks must check for that.
bool CompoundFile::Chain(uint32_t first, const std::vector<uint32_t>& table, uint64_t limit,
                         std::vector<uint32_t>* out) {
  out->clear();
  uint32_t n = first;
  while (!IsMark(n)) {
    if (n >= limit) return Damaged("a chain leads to a block outside the file");
    // A chain longer than the blocks there are has a loop.
    if (out->size() >= limit) return Damaged("a chain of blocks loops");
    out->push_back(n);
    // The depot may have fewer entries than the file has blocks, so a number below the limit can
    // still lie past the table.
    if (n >= table.size()) return Damaged("a chain leads past its depot");
    n = table[n];
  }
  // Only 0xFFFFFFFE properly ends a chain that has blocks; the other three marks are refused.
  if (n != 0xFFFFFFFEu && !out->empty()) return Damaged("a chain ends in a block marked free");
  return true;
}

// Joins the blocks into one flat table in the order given. With 512-byte blocks each holds 128
// entries, so entry 130 is number 2 of the second block.
bool CompoundFile::ReadTable(const std::vector<uint32_t>& blocks, std::vector<uint32_t>* out) {
  out->clear();
  out->reserve(blocks.size() * (sector_ / 4));
  for (uint32_t b : blocks) {
    // The depot numbers that Open takes from the index reach this point unchecked, so this test
    // guards the read below.
    if (b >= blocks_) return Damaged("a depot block lies outside the file");
    const uint8_t* p = data_ + (uint64_t{b} + 1) * sector_;
    for (uint64_t i = 0; i < sector_ / 4; ++i) out->push_back(GetLe32(p + 4 * i));
  }
  return true;
}

// Starts from a fresh object, so one CompoundFile can open several documents in turn; streams
// opened on it before must not be used afterwards.
CompoundFile::Status CompoundFile::Open(const uint8_t* data, size_t size) {
  *this = CompoundFile{};
  data_ = data;
  size_ = size;
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return kNotCompound;
  if (size < 512) return Damaged("the header is cut"), kDamaged;
  shift_ = GetLe16(data + 30);
  mini_shift_ = GetLe16(data + 32);
  // With these sizes a big block holds a whole number of small ones (8 or 64), which the
  // small-block arithmetic of CompoundStream relies on.
  if ((shift_ != 9 && shift_ != 12) || mini_shift_ != 6) return Damaged("the block sizes are not 512 or 4096 and 64"), kDamaged;
  sector_ = uint64_t{1} << shift_;
  mini_sector_ = uint64_t{1} << mini_shift_;
  // Block n lies at (n + 1) x the block size: the header fills block -1.
  blocks_ = size / sector_ > 0 ? size / sector_ - 1 : 0;
  const uint32_t fat_count = GetLe32(data + 44);
  const uint32_t directory = GetLe32(data + 48);
  mini_cutoff_ = GetLe32(data + 56);
  if (mini_cutoff_ == 0) mini_cutoff_ = 4096;
  const uint32_t mini_first = GetLe32(data + 60);
  uint32_t difat = GetLe32(data + 68);
  const uint32_t difat_count = GetLe32(data + 72);
  // Bounding the counts by the blocks present also bounds the index and the memory ReadTable
  // reserves from it.
  if (fat_count > blocks_ || difat_count > blocks_) return Damaged("the depot counts exceed the file"), kDamaged;

  // The depot index: 109 entries in the header, the rest in a chain of
  // index blocks whose last entry names the next.
  std::vector<uint32_t> index;
  for (int i = 0; i < 109 && index.size() < fat_count; ++i) index.push_back(GetLe32(data + 76 + 4 * i));
  for (uint32_t k = 0; k < difat_count && index.size() < fat_count; ++k) {
    if (IsMark(difat)) return Damaged("the depot index ends early"), kDamaged;
    if (difat >= blocks_) return Damaged("a depot index block lies outside the file"), kDamaged;
    const uint8_t* p = data + (uint64_t{difat} + 1) * sector_;
    // A 512-byte index block holds 127 depot numbers, and its 128th entry names the next index
    // block.
    const uint64_t per = sector_ / 4 - 1;
    for (uint64_t i = 0; i < per && index.size() < fat_count; ++i) index.push_back(GetLe32(p + 4 * i));
    difat = GetLe32(p + 4 * per);
  }
  if (index.size() < fat_count) return Damaged("the depot index ends early"), kDamaged;
  if (!ReadTable(index, &fat_)) return kDamaged;

  // The directory.
  std::vector<uint32_t> chain;
  if (IsMark(directory)) return Damaged("the document has no directory"), kDamaged;
  if (!Chain(directory, fat_, blocks_, &chain)) return kDamaged;
  const uint64_t per_block = sector_ / 128;
  for (uint32_t b : chain) {
    for (uint64_t i = 0; i < per_block; ++i) {
      const uint8_t* e = data + (uint64_t{b} + 1) * sector_ + 128 * i;
      CompoundEntry entry;
      entry.type = e[66];
      // The first entry of another type ends the directory; the goto leaves both loops at once.
      if (entry.type != kCompoundStorage && entry.type != kCompoundStream && entry.type != kCompoundLockBytes &&
          entry.type != kCompoundRoot)
        goto directory_read;
      const uint32_t name_length = GetLe16(e + 64);
      if (name_length > 64 || name_length % 2 != 0) return Damaged("a directory name is longer than its field"), kDamaged;
      // The name length counts bytes, two a character, and a zero unit ends the name early.
      for (uint32_t k = 0; k + 2 <= name_length; k += 2) {
        const uint32_t unit = GetLe16(e + k);
        if (unit == 0) break;
        entry.name.push_back(static_cast<char>(unit & 0xFF));
      }
      entry.first = GetLe32(e + 116);
      entry.size = GetLe32(e + 120);
      // 4096-byte blocks keep the size's high half; 512-byte ones may hold anything there.
      if (shift_ == 12) entry.size |= uint64_t{GetLe32(e + 124)} << 32;
      // Only the first root entry counts. Its chain lists the big blocks that hold the small ones,
      // so it must be known before a small stream is opened.
      if (entry.type == kCompoundRoot && !has_root_) {
        has_root_ = true;
        if (!IsMark(entry.first) && !Chain(entry.first, fat_, blocks_, &mini_blocks_)) return kDamaged;
      }
      entries_.push_back(std::move(entry));
    }
  }
directory_read:
  // The small-block depot is itself stored in big blocks, so its chain runs through fat_, not
  // mini_fat_.
  if (!IsMark(mini_first)) {
    std::vector<uint32_t> mini_chain;
    if (!Chain(mini_first, fat_, blocks_, &mini_chain) || !ReadTable(mini_chain, &mini_fat_)) return kDamaged;
  }
  return kOpened;
}

// Keeps a pointer to the file and no copy of the data, so the CompoundFile must outlive the
// stream. An entry number past the directory throws from at().
bool CompoundStream::Open(CompoundFile& file, size_t entry, std::string* fault) {
  *this = CompoundStream{};
  file_ = &file;
  const CompoundEntry& e = file.entries().at(entry);
  auto fail = [&](const std::string& text) {
    *fault = text;
    return false;
  };
  if (e.type != kCompoundStream) return fail("the entry is no stream");
  size_ = e.size;
  // Size alone decides where a stream lives: with a cutoff of 4096, one of 4095 bytes is in small
  // blocks and one of 4096 in big ones.
  mini_ = size_ < file.mini_cutoff_;
  if (size_ == 0) return true;
  if (mini_) {
    if (!file.has_root_) return fail("a small stream without a root entry");
    // The number of small blocks the root's chain can hold: 3 big blocks of 512 bytes give 24.
    // Chain refuses numbers from there on, which keeps the mini_blocks_ lookup in Read within
    // range.
    const uint64_t limit = file.mini_blocks_.size() * (file.sector_ / file.mini_sector_);
    if (!file.Chain(e.first, file.mini_fat_, limit, &blocks_)) return fail(file.fault());
    if (blocks_.size() * file.mini_sector_ < size_) return fail("a stream is cut short");
  } else {
    if (!file.Chain(e.first, file.fat_, file.blocks_, &blocks_)) return fail(file.fault());
    if (blocks_.size() * file.sector_ < size_) return fail("a stream is cut short");
  }
  return true;
}

// Returns the bytes copied, not the items, and stops at the end of the stream.
size_t CompoundStream::Read(void* buffer, size_t size, size_t count) {
  if (!file_ || position_ >= size_ || size == 0) return 0;
  uint64_t want = std::min<uint64_t>(uint64_t{size} * count, size_ - position_);
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  const CompoundFile& f = *file_;
  const uint64_t block_size = mini_ ? f.mini_sector_ : f.sector_;
  while (want > 0) {
    const uint64_t b = position_ / block_size, within = position_ % block_size;
    const uint64_t n = std::min(want, block_size - within);
    uint64_t at;
    if (mini_) {
      // Small block k lies in the root stream's big blocks.
      const uint64_t offset = uint64_t{blocks_[b]} * f.mini_sector_ + within;
      // With 512-byte blocks, position 70 falls in the second small block at byte 6. If that is
      // small block 9, the offset is 9 x 64 + 6 = 582, which is byte 70 of the root chain's second
      // big block.
      at = (uint64_t{f.mini_blocks_[offset / f.sector_]} + 1) * f.sector_ + offset % f.sector_;
    } else {
      at = (uint64_t{blocks_[b]} + 1) * f.sector_ + within;
    }
    std::memcpy(out + done, f.data_ + at, n);
    done += n;
    position_ += n;
    want -= n;
  }
  return done;
}

int CompoundStream::Seek(int64_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(position_); break;
    case 2: base = static_cast<int64_t>(size_); break;
    default: return -1;
  }
  // Only a positive offset can overflow, as the base is not negative. A refused seek leaves the
  // position as it was.
  if ((offset > 0 && base > INT64_MAX - offset)) return -1;
  const int64_t target = base + offset;
  if (target < 0 || static_cast<uint64_t>(target) > size_) return -1;
  position_ = static_cast<uint64_t>(target);
  return 0;
}

CompoundFile::Status ReadWorkbookStream(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* stream,
                                        std::string* fault) {
  stream->clear();
  CompoundFile file;
  const CompoundFile::Status status = file.Open(bytes.data(), bytes.size());
  if (status != CompoundFile::kOpened) {
    *fault = file.fault();
    return status;
  }
  const auto& entries = file.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].type != kCompoundStream ||
        !(SameName(entries[i].name, "Workbook") || SameName(entries[i].name, "Book")))
      continue;
    CompoundStream s;
    if (!s.Open(file, i, fault)) return CompoundFile::kDamaged;
    // Open has checked that the chain covers the size, and a chain has no more blocks than the
    // file, so a false size cannot ask for more memory than the file's own length.
    stream->resize(static_cast<size_t>(s.size()));
    s.Read(stream->data(), 1, stream->size());
    return CompoundFile::kOpened;
  }
  return CompoundFile::kOpened;
}

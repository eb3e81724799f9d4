/*
 * Translates the fixed-size records of a data file, in its versions 3 and 4, to and from the
 * structs used in memory, and reads and writes them on a stream. Both versions share the structs;
 * version 3 has 16-bit links and counts and a simpler calendar. The DecodeFileRecord and
 * EncodeFileRecord overloads put one of the Decode or Encode functions between the struct and
 * ReadFileRecord or WriteFileRecord. An entry also keeps its calendar's raw bytes, so that an
 * unchanged calendar is written back as it was read. The caller passes the version, which
 * DetectFileVersion finds from record 1.
 */
#include "dataio/native/records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "dataio/native/fileops.h"

namespace {
// Little-endian fields at byte offsets of a record.
// (Shifts of bytes, which the compiler makes one load or store where it can.)
int16_t Get16(const uint8_t* raw, int at) {
  const uint8_t* p = raw + at;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
int32_t Get32(const uint8_t* raw, int at) {
  const uint8_t* p = raw + at;
  // Each byte is widened to unsigned first, since shifting a byte of 0x80 or more by 24 would
  // overflow a signed int.
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
// Used only where doubles are not little-endian.
[[maybe_unused]] double GetDouble(const uint8_t* raw, int at) { return GetOrderedDouble(raw + at, 1); }
void Put16(uint8_t* raw, int at, int32_t v) {
  // Keeps the low 16 bits without a check: 40000 would read back as -25536, so a caller whose
  // value may be larger needs PutChecked16 or Clamp16.
  const auto u = static_cast<uint16_t>(v);
  raw[at] = static_cast<uint8_t>(u);
  raw[at + 1] = static_cast<uint8_t>(u >> 8);
}
void Put32(uint8_t* raw, int at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) raw[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
[[maybe_unused]] void PutValue(uint8_t* raw, int at, double v) { PutDouble(raw + at, 0, v); }

// The file's values are little-endian doubles: where the machine's are too,
// a block's 31 values move in one copy.
constexpr bool kLittleEndianDoubles = std::endian::native == std::endian::little;

bool Fits16(int64_t v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); }
int16_t Clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// A link or count written in 16 bits; the callers refuse larger ones before
// anything is written, so a value that does not fit here is a bug.
void PutChecked16(uint8_t* raw, int at, int32_t v) {
  if (v < 0 || v > kMaxVersion3Number) MOLV_PROGRAM_BUG();
  Put16(raw, at, v);
}

void PutBlanks(uint8_t* raw, int at, int n) { std::memset(raw + at, ' ', static_cast<size_t>(n)); }

// Blank-padded copy of n bytes into a 16-byte field.
void ReadPadded(const uint8_t* raw, int at, int n, char* field) {
  std::memset(field, ' ', kNameFieldLength);
  std::memcpy(field, raw + at, static_cast<size_t>(n));
}

FileCalendar UndatedFileCalendar() { return FileCalendar{}; }

void KeepCalendar(const uint8_t* raw, int at, int n, int version, DataFileEntry* e) {
  e->kept_version = version;
  // Has to be the final calendar: KeptCalendarApplies compares with it later, so a change to the
  // entry's calendar after this call disables the kept bytes.
  e->kept_as = e->calendar;
  std::memcpy(e->kept_calendar, raw + at, static_cast<size_t>(n));
}

bool KeptCalendarApplies(const DataFileEntry& e, int version) {
  // Bytes of one version mean nothing in the other's layout, and an edited calendar must not be
  // overwritten by the old bytes, so both have to match.
  return e.kept_version == version && e.kept_as == e.calendar;
}

int DecimalDigits(int32_t n) {
  int digits = 1;
  // 9 gives 1, 10 gives 2 and 250 gives 3; zero and negative numbers give 1.
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// The version-3 frequency type, count and legacy code of a calendar.
struct Version3Calendar {
  // The defaults are the undated form, which a calendar that version 3 cannot express is written
  // as, with known set to false.
  int16_t type = 1;
  int16_t count = 0;
  int16_t legacy = 1;
  bool known = true;
};

Version3Calendar ToVersion3(const FileCalendar& c) {
  Version3Calendar v;
  const bool plain = c.structure == kCalendarPlain;
  if (plain && c.kind == kFreqPerYear && c.count >= 1 && c.count <= kMaxVersion3Number) {
    v.type = 2;
    v.count = static_cast<int16_t>(c.count);
    switch (c.count) {
      case 1: v.legacy = 4; break;
      case 2: v.legacy = 8; break;
      case 4: v.legacy = 2; break;
      case 12: v.legacy = 3; break;
      default: v.legacy = 0; break;  // no code of its own
    }
  } else if (plain && c.kind == kFreqDaysPerWeek && c.count >= 1 && c.count <= 7) {
    v.type = 3;
    v.count = static_cast<int16_t>(c.count);
    v.legacy = c.count == 5 ? 5 : c.count == 7 ? 7 : 6;
  } else if (plain && c.kind == kFreqEveryNDays && (c.count == 1 || c.count == 7)) {
    v.type = 3;
    // 1 gives 7 days a week and 7 gives 1, the same division FromVersion3 uses the other way.
    v.count = static_cast<int16_t>(7 / c.count);
    v.legacy = 6;
  } else if (plain && (c.kind == kFreqUndated0 || c.kind == kFreqUndated)) {
    v.type = 1;
    v.count = 0;
    v.legacy = 1;
  } else if (c.structure == kCalendarPanel && c.per >= 1 && c.per <= kMaxVersion3Number) {
    v.type = 4;
    v.count = static_cast<int16_t>(c.per);
    v.legacy = 0;
  } else {
    v.known = false;
  }
  return v;
}

// The calendar of a version-3 type and count; false when they give none.
bool FromVersion3(int16_t type, int16_t count, int16_t year, int16_t period, int16_t day, FileCalendar* c) {
  *c = UndatedFileCalendar();
  // Each refusal comes before a field is changed, so on false the result is still the undated
  // calendar.
  switch (type) {
    case 1:
      return true;
    case 2:
      if (count < 1) return false;
      c->kind = kFreqPerYear;
      c->count = count;
      c->base = 0;
      break;
    case 3:
      if (count < 1 || count > 7) return false;
      if (count == 5) {
        c->kind = kFreqDaysPerWeek;
        c->count = 5;
      } else {
        c->kind = kFreqEveryNDays;
        // Whole division: 7 a week is every day, 1 is every 7th day, and 3 becomes every 2nd day.
        // ToVersion3 cannot undo the last one, so writing it back in version 3 depends on the kept
        // bytes.
        c->count = 7 / count;
      }
      c->base = static_cast<int32_t>(DayNumberFromDate(year, period, day));
      break;
    case 4:
      if (count < 1) return false;
      c->structure = kCalendarPanel;
      c->per = count;
      c->label_digits = static_cast<int16_t>(DecimalDigits(count));
      c->kind = kFreqUndated;
      c->count = 1;
      // Leaves the start date at its default; the numbers read survive in the kept bytes alone.
      return true;
    default:
      return false;
  }
  c->start_year = year;
  c->start_period = period;
  c->start_day = day;
  return true;
}
}  // namespace

CalendarScheme ToCalendarScheme(const FileCalendar& c) {
  CalendarScheme s;
  s.base = c.base;
  s.structure = c.structure == kCalendarPlain || c.structure == kCalendarPanel ? c.structure
                                                                           : static_cast<int16_t>(kCalendarIntraday);
  s.per = c.per;
  s.kind = c.kind;
  s.param = c.count;
  s.label_digits = c.label_digits;
  s.start_year = c.start_year;
  s.start_period = c.start_period;
  s.start_day = c.start_day;
  return s;
}

bool ToFileCalendar(const CalendarScheme& s, FileCalendar* c) {
  // The scheme's fields can be wider than the file's 16 bits. All are tested before c is changed,
  // so a refusal, such as for a start year of 40000, leaves it as it was.
  if (!Fits16(s.label_digits) || !Fits16(s.start_year) || !Fits16(s.start_period) || !Fits16(s.start_day))
    return false;
  c->base = s.base;
  c->structure = s.structure;
  c->per = s.per;
  c->kind = s.kind;
  c->count = s.param;
  c->label_digits = s.label_digits;
  c->start_year = static_cast<int16_t>(s.start_year);
  c->start_period = static_cast<int16_t>(s.start_period);
  c->start_day = static_cast<int16_t>(s.start_day);
  return true;
}

bool IsPlausibleCalendar(const FileCalendar& c) {
  // Beyond these no data file holds a series: such numbers are damage, and
  // the date arithmetic would spend its time walking them.
  constexpr int32_t kMostPeriodsAYear = 1000000, kMostDaysApart = 36600, kMostYearsApart = 10000;
  constexpr int32_t kMostEntriesEach = 100000000;
  constexpr int64_t kLastDay = 3652059;  // 31 December 9999
  if (c.structure != kCalendarPlain && (c.per < 1 || c.per > kMostEntriesEach)) return false;
  switch (c.kind) {
    case kFreqPerYear: return c.count >= 1 && c.count <= kMostPeriodsAYear;
    // The base is a day number for this kind and the next, so it must lie from 1 to kLastDay; the
    // kinds counted in years have no such test.
    case kFreqDaysPerWeek: return c.count >= 1 && c.count <= 7 && c.base >= 1 && c.base <= kLastDay;
    case kFreqEveryNDays: return c.count >= 1 && c.count <= kMostDaysApart && c.base >= 1 && c.base <= kLastDay;
    case kFreqEveryNYears: return c.count >= 1 && c.count <= kMostYearsApart;
    default: return true;
  }
}

bool IsUsableCalendar(const FileCalendar& c) {
  int32_t packed[9];
  // Leaves the rules to the calendar code: the calendar is packed into its vector form and is
  // usable when unpacking accepts it. The unpacked copy is not needed.
  PackCalendarVector(packed, ToCalendarScheme(c));
  CalendarScheme unused;
  return UnpackCalendarVector(packed, &unused);
}

// ---- Header -------------------------------------------------------------------

void EncodeHeader(const DataFileHeader& h, int version, uint8_t* raw) {
  std::memset(raw, 0, kDataRecordSize);
  std::memcpy(raw, "MOL", 3);
  if (version == 3) {
    // Version 3 is marked S when written, though DetectFileVersion also takes a 3. reserved4 and
    // reserved10 have no place in this layout and are dropped.
    raw[3] = 'S';
    PutChecked16(raw, 6, h.records_in_use);
    Put16(raw, 8, h.reserved26);
    PutChecked16(raw, 10, h.series_count);
    PutChecked16(raw, 18, h.first_entry);
    PutChecked16(raw, 20, h.free_head);
    PutChecked16(raw, 22, h.last_entry);
    return;
  }
  raw[3] = '4';
  Put16(raw, 4, h.reserved4);
  Put32(raw, 6, h.series_count);
  for (int i = 0; i < 3; ++i) Put32(raw, 10 + 4 * i, h.reserved10[i]);
  Put32(raw, 22, h.records_in_use);
  Put32(raw, 26, h.reserved26);
  Put32(raw, 30, h.first_entry);
  Put32(raw, 34, h.free_head);
  Put32(raw, 38, h.last_entry);
}

void DecodeHeader(const uint8_t* raw, int version, DataFileHeader* h) {
  *h = DataFileHeader{};
  if (version == 3) {
    h->version = '3';
    h->records_in_use = Get16(raw, 6);
    h->reserved26 = Get16(raw, 8);
    h->series_count = Get16(raw, 10);
    h->first_entry = Get16(raw, 18);
    h->free_head = Get16(raw, 20);
    h->last_entry = Get16(raw, 22);
    return;
  }
  h->version = '4';
  h->reserved4 = Get16(raw, 4);
  h->series_count = Get32(raw, 6);
  for (int i = 0; i < 3; ++i) h->reserved10[i] = Get32(raw, 10 + 4 * i);
  h->records_in_use = Get32(raw, 22);
  h->reserved26 = Get32(raw, 26);
  h->first_entry = Get32(raw, 30);
  h->free_head = Get32(raw, 34);
  h->last_entry = Get32(raw, 38);
}

// ---- Directory entries ----------------------------------------------------------

EntryCalendarStatus DecodeEntry(const uint8_t* raw, int version, DataFileEntry* e) {
  *e = DataFileEntry{};
  EntryCalendarStatus status = EntryCalendarStatus::kKnown;
  if (version == 3) {
    e->prev = Get16(raw, 0);
    e->next = Get16(raw, 2);
    e->first_offset = Get32(raw, 4);
    e->first_block = Get16(raw, 8);
    ReadPadded(raw, 10, 8, e->name);
    // An unknown type or count leaves the undated calendar and is reported by the status; decoding
    // goes on, so the name, links and comments are still filled in.
    if (!FromVersion3(Get16(raw, 20), Get16(raw, 22), Get16(raw, 24), Get16(raw, 26), Get16(raw, 28), &e->calendar))
      status = EntryCalendarStatus::kUnknown;
    // The 12 bytes are the legacy code at 18, which is not decoded, and the type, count and start
    // date up to byte 29. The end date at 30 is not read, as EncodeEntry works it out again from
    // the count.
    KeepCalendar(raw, 18, 12, 3, e);
    e->obs_count = Get16(raw, 36);
    e->comment_count = Get16(raw, 38);
    ReadPadded(raw, 40, 8, e->reserved_text);
    std::memcpy(e->comments[0], raw + 48, kCommentLength);
    std::memcpy(e->comments[1], raw + 128, kCommentLength);
    return status;
  }
  e->prev = Get32(raw, 0);
  e->next = Get32(raw, 4);
  e->reserved8 = Get16(raw, 8);
  e->reserved10 = Get16(raw, 10);
  e->first_block = Get32(raw, 12);
  std::memcpy(e->name, raw + 16, kNameFieldLength);
  FileCalendar& c = e->calendar;
  c.base = Get32(raw, 32);
  c.structure = Get16(raw, 36);
  c.per = Get32(raw, 38);
  c.kind = Get16(raw, 42);
  c.count = Get32(raw, 44);
  c.label_digits = Get16(raw, 48);
  c.start_year = Get16(raw, 50);
  c.start_period = Get16(raw, 52);
  c.start_day = Get16(raw, 54);
  // The numbers stored with this kind are replaced by fixed ones before the test below, so odd
  // values in them cannot make the calendar unusable.
  if (c.kind == kFreqUndated0) {
    c.count = 1;
    c.start_year = 1;
    c.start_period = 0;
    c.start_day = 0;
  }
  if (!IsUsableCalendar(c)) {
    c = UndatedFileCalendar();
    status = EntryCalendarStatus::kUnknown;
  }
  // Runs after both corrections: kept_as is then the corrected calendar, so an unchanged entry
  // gets its original 24 bytes back, even those that could not be used.
  KeepCalendar(raw, 32, 24, 4, e);
  e->obs_count = Get32(raw, 56);
  e->first_offset = Get32(raw, 60);
  for (int i = 0; i < 2; ++i) e->reserved64[i] = Get16(raw, 64 + 2 * i);
  e->comment_count = Get16(raw, 68);
  std::memcpy(e->reserved_text, raw + 70, kNameFieldLength);
  std::memcpy(e->comments[0], raw + 86, kCommentLength);
  std::memcpy(e->comments[1], raw + 166, kCommentLength);
  return status;
}

EntryCalendarStatus EncodeEntry(const DataFileEntry& e, int version, uint8_t* raw) {
  std::memset(raw, 0, kDataRecordSize);
  if (version == 3) {
    PutChecked16(raw, 0, e.prev);
    PutChecked16(raw, 2, e.next);
    Put32(raw, 4, e.first_offset);
    PutChecked16(raw, 8, e.first_block);
    std::memcpy(raw + 10, e.name, 8);
    const FileCalendar& c = e.calendar;
    const Version3Calendar v = ToVersion3(c);
    const bool kept = KeptCalendarApplies(e, 3);
    Put16(raw, 18, v.legacy);
    Put16(raw, 20, v.type);
    Put16(raw, 22, v.count);
    Put16(raw, 24, c.start_year);
    // For a calendar without a version-3 form the period and day stay zero, and the type written
    // above is undated.
    if (v.known) {
      Put16(raw, 26, c.start_period);
      Put16(raw, 28, c.start_day);
    }
    // Legacy code, type, count and start as read; the end follows the count.
    if (kept) std::memcpy(raw + 18, e.kept_calendar, 12);
    if ((v.known || kept) && IsUsableCalendar(c)) {
      DateRecord end;
      int32_t sub = 0;
      // The count is passed as the entry number, so the end date is that of the last entry.
      // Clamping keeps a year beyond 32767 from wrapping to a negative one.
      EntryToDate(e.obs_count, ToCalendarScheme(c), &end, &sub);
      Put16(raw, 30, Clamp16(end.year));
      Put16(raw, 32, Clamp16(end.period));
      Put16(raw, 34, Clamp16(end.day));
    } else {
      // Without a usable calendar the entries are counted as years: start year 1 with 50
      // observations ends at 1 + 50 - 1 = 50.
      Put16(raw, 30, Clamp16(static_cast<int64_t>(c.start_year) + e.obs_count - 1));
    }
    PutChecked16(raw, 36, e.obs_count);
    Put16(raw, 38, e.comment_count);
    PutBlanks(raw, 40, 8);
    std::memcpy(raw + 48, e.comments[0], kCommentLength);
    std::memcpy(raw + 128, e.comments[1], kCommentLength);
    // The record is filled in either case; kUnknown tells the caller that it now says undated in
    // place of the real calendar.
    return kept || v.known ? EntryCalendarStatus::kKnown : EntryCalendarStatus::kUnknown;
  }
  Put32(raw, 0, e.prev);
  Put32(raw, 4, e.next);
  Put16(raw, 8, e.reserved8);
  Put16(raw, 10, e.reserved10);
  Put32(raw, 12, e.first_block);
  std::memcpy(raw + 16, e.name, kNameFieldLength);
  const FileCalendar& c = e.calendar;
  Put32(raw, 32, c.base);
  Put16(raw, 36, c.structure);
  Put32(raw, 38, c.per);
  Put16(raw, 42, c.kind);
  Put32(raw, 44, c.count);
  Put16(raw, 48, c.label_digits);
  Put16(raw, 50, c.start_year);
  Put16(raw, 52, c.start_period);
  Put16(raw, 54, c.start_day);
  // Replaces the nine fields just written, bytes 32 to 55, with the bytes read, which matters
  // where DecodeEntry put other numbers into the calendar.
  if (KeptCalendarApplies(e, 4)) std::memcpy(raw + 32, e.kept_calendar, 24);
  Put32(raw, 56, e.obs_count);
  Put32(raw, 60, e.first_offset);
  for (int i = 0; i < 2; ++i) Put16(raw, 64 + 2 * i, e.reserved64[i]);
  Put16(raw, 68, e.comment_count);
  std::memcpy(raw + 70, e.reserved_text, kNameFieldLength);
  std::memcpy(raw + 86, e.comments[0], kCommentLength);
  std::memcpy(raw + 166, e.comments[1], kCommentLength);
  return EntryCalendarStatus::kKnown;
}

// ---- Data blocks and link views ---------------------------------------------------

void DecodeBlock(const uint8_t* raw, int version, DataBlock* b) {
  if (version == 3) {
    b->prev = Get16(raw, 0);
    b->next = Get16(raw, 2);
  } else {
    b->prev = Get32(raw, 0);
    b->next = Get32(raw, 4);
  }
  if constexpr (kLittleEndianDoubles) {
    // The values start at byte 8 in both versions; the links of version 3 fill only the first 4
    // bytes.
    std::memcpy(b->values, raw + 8, sizeof b->values);
  } else {
    for (int i = 0; i < kValuesPerBlock; ++i) b->values[i] = GetDouble(raw, 8 + 8 * i);
  }
  // A NaN other than the missing value (written by another program) would
  // pass for a number: it is a missing value.
  for (double& v : b->values)
    if (std::isnan(v)) v = MissingValue;
}

void EncodeBlock(const DataBlock& b, int version, uint8_t* raw) {
  std::memset(raw, 0, 8);
  if (version == 3) {
    PutChecked16(raw, 0, b.prev);
    PutChecked16(raw, 2, b.next);
  } else {
    Put32(raw, 0, b.prev);
    Put32(raw, 4, b.next);
  }
  // 8 bytes of links and 31 values of 8 bytes make 256, so the copy below fills the record to its
  // end.
  static_assert(8 + sizeof b.values == kDataRecordSize);
  if constexpr (kLittleEndianDoubles) {
    std::memcpy(raw + 8, b.values, sizeof b.values);
  } else {
    for (int i = 0; i < kValuesPerBlock; ++i) PutValue(raw, 8 + 8 * i, b.values[i]);
  }
}

void DecodeRecordLinks(const uint8_t* raw, int version, int32_t* prev, int32_t* next) {
  // Entries and data blocks both begin with their links, so this reads either without knowing
  // which it is.
  if (version == 3) {
    *prev = Get16(raw, 0);
    *next = Get16(raw, 2);
  } else {
    *prev = Get32(raw, 0);
    *next = Get32(raw, 4);
  }
}

void DecodeLinkView(const uint8_t* raw, int version, DataLinkView* v) {
  // The whole record is kept so that EncodeLinkView can change the links and write all other bytes
  // back untouched.
  std::memcpy(v->raw.data(), raw, kDataRecordSize);
  DecodeRecordLinks(raw, version, &v->prev, &v->next);
}

void EncodeLinkView(const DataLinkView& v, int version, uint8_t* raw) {
  std::memcpy(raw, v.raw.data(), kDataRecordSize);
  if (version == 3) {
    // The back link is carried as read (a freed record's means nothing).
    Put16(raw, 0, v.prev);
    PutChecked16(raw, 2, v.next);
  } else {
    Put32(raw, 0, v.prev);
    Put32(raw, 4, v.next);
  }
}

// ---- Records on a stream -------------------------------------------------------------

bool ReadFileRecord(std::FILE* stream, int32_t record, uint8_t* out) {
  // Records count from 1, so record 3 starts at byte 512. A link of 0 or a damaged negative one is
  // refused here before any seek.
  if (!stream || record < 1 || record > kMaxRecordsVersion4) return false;
  const long offset = static_cast<long>(record - 1) * kDataRecordSize;
  if (std::fseek(stream, offset, SEEK_SET) != 0) return false;
  return std::fread(out, kDataRecordSize, 1, stream) == 1;
}

void WriteFileRecord(std::FILE* stream, int32_t record, const uint8_t* raw) {
  if (!stream || record < 1 || record > kMaxRecordsVersion4) RaiseError(1811, "Seek", -1);
  const long offset = static_cast<long>(record - 1) * kDataRecordSize;
  // C requires a seek between reading and writing the same stream, and each record read or write
  // here starts with one.
  const int seek = std::fseek(stream, offset, SEEK_SET);
  if (seek != 0) RaiseError(1811, "Seek", seek);
  // Each record costs two counted operations, the write and the flush; the flush brings a full
  // disk to light at this record, not at some later one.
  if (!DataFileWrite(stream, raw, kDataRecordSize) || !DataFileFlush(stream)) RaiseError(1808);
}

namespace {
// Reads a record and decodes it; false when it cannot be read.
template <class Decode>
bool ReadDecoded(std::FILE* stream, int32_t record, Decode decode) {
  RawRecord raw;
  // On false decode does not run, so the caller's struct is unchanged.
  if (!ReadFileRecord(stream, record, raw.data())) return false;
  decode(raw.data());
  return true;
}

// Encodes a record and writes it.
template <class Encode>
void WriteEncoded(std::FILE* stream, int32_t record, Encode encode) {
  RawRecord raw;
  // Each encoder fills the record to its end, so nothing left over in the buffer reaches the file.
  encode(raw.data());
  WriteFileRecord(stream, record, raw.data());
}
}  // namespace

bool DecodeFileRecord(std::FILE* stream, int version, int32_t record, DataFileHeader* out) {
  return ReadDecoded(stream, record, [&](const uint8_t* raw) { DecodeHeader(raw, version, out); });
}

bool DecodeFileRecord(std::FILE* stream, int version, int32_t record, DataFileEntry* out, EntryCalendarStatus* status) {
  return ReadDecoded(stream, record, [&](const uint8_t* raw) {
    const EntryCalendarStatus s = DecodeEntry(raw, version, out);
    if (status) *status = s;
  });
}

bool DecodeFileRecord(std::FILE* stream, int version, int32_t record, DataBlock* out) {
  return ReadDecoded(stream, record, [&](const uint8_t* raw) { DecodeBlock(raw, version, out); });
}

bool DecodeFileRecord(std::FILE* stream, int version, int32_t record, DataLinkView* out) {
  return ReadDecoded(stream, record, [&](const uint8_t* raw) { DecodeLinkView(raw, version, out); });
}

void EncodeFileRecord(std::FILE* stream, int version, int32_t record, const DataFileHeader& header) {
  WriteEncoded(stream, record, [&](uint8_t* raw) { EncodeHeader(header, version, raw); });
}

EntryCalendarStatus EncodeFileRecord(std::FILE* stream, int version, int32_t record, const DataFileEntry& entry) {
  EntryCalendarStatus s = EntryCalendarStatus::kKnown;
  // The record is written even when the status says that the calendar had no version-3 form.
  WriteEncoded(stream, record, [&](uint8_t* raw) { s = EncodeEntry(entry, version, raw); });
  return s;
}

void EncodeFileRecord(std::FILE* stream, int version, int32_t record, const DataBlock& block) {
  WriteEncoded(stream, record, [&](uint8_t* raw) { EncodeBlock(block, version, raw); });
}

void EncodeFileRecord(std::FILE* stream, int version, int32_t record, const DataLinkView& view) {
  WriteEncoded(stream, record, [&](uint8_t* raw) { EncodeLinkView(view, version, raw); });
}

int DetectFileVersion(std::FILE* stream) {
  RawRecord raw;
  // 0 covers a stream too short for one record as well as one with another mark.
  if (!ReadFileRecord(stream, 1, raw.data())) return 0;
  if (std::memcmp(raw.data(), "MOL", 3) != 0) return 0;
  switch (raw[3]) {
    case 'S':
    case '3':
      return 3;
    case '4':
      return 4;
    default:
      return 0;
  }
}

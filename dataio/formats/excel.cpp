/*
 * Reads one worksheet of a BIFF stream into a SheetGrid, and writes a one-sheet BIFF3 stream from
 * cell-writer messages. On reading, ExcelReadOpen loads the unit, takes the workbook stream of a
 * compound document or else the bare bytes, and hands the parsed grid to OpenSheetGrid. The parser
 * frames records one by one; formats, cell styles, the date base and shared strings are gathered
 * as they come, so they must precede the cells that use them. The writer emits records in message
 * order and keeps one flag in g_xlw from the begin-table message on.
 */
#include "dataio/formats/excel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"
#include "dataio/formats/compound.h"
#include "dataio/formats/textreaders.h"

namespace {

// Types as BiffParser::Next normalises them, not raw ones: a number cell is 0x0003 in BIFF2 and
// 0x0203 from BIFF3 on, and both become 3.
enum : uint32_t {
  kDimensionsOrNone = 0,
  kBlank = 1,
  kInteger = 2,
  kNumber = 3,
  kLabel = 4,
  kBoolErr = 5,
  kFormula = 6,
  kString = 7,
  kBof = 9,
  kEof = 10,
  kFormat = 30,
  kDateMode = 34,
  kContinue = 60,
  kXf3 = 67,
  kRk = 126,
  kBoundSheet = 133,
  kBundleOffset = 142,
  kBundleSheet = 143,
  kMulRk = 189,
  kMulBlank = 190,
  kXf5 = 224,
  kSst = 252,
  kLabelSst = 253,
};

// A view of one record: body points into the parsed stream and holds length bytes, so it is good
// as long as that vector is neither changed nor freed.
struct Record {
  uint32_t type = 0;  // normalised
  uint32_t raw = 0;
  uint32_t wide = 0;  // the type's high byte
  const uint8_t* body = nullptr;
  uint32_t length = 0;
  size_t at = 0;  // of the header
};

// State for a single pass over one stream. Nothing clears the formats and styles between calls, so
// a new stream needs a new parser.
class BiffParser {
 public:
  BiffParser(const std::vector<uint8_t>& s, SheetGrid* grid) : s_(s), grid_(grid) {}
  int32_t Parse(const std::optional<std::string>& sheet, std::string* fault);

 private:
  struct Damage {
    const char* fault;
  };
  // Leaves any depth of parsing at once; Parse catches the Damage and returns 1859 with this text.
  // The pointer is kept as it is, so pass string literals.
  [[noreturn]] static void Fail(const char* fault) { throw Damage{fault}; }

  // False at the end of the stream.
  bool Next(size_t* pos, Record* r) const;
  void Global(const Record& r, size_t* pos);
  void Cell(const Record& r);
  void ReadSst(const Record& first, size_t* pos);
  // Text of a record at `at`: count (1 or 2 bytes), BIFF8 option byte.
  std::string Text(const Record& r, size_t at, int count_bytes) const;
  bool DateFormat(uint32_t xf) const;
  void Number(uint32_t row, uint32_t column, double v, bool dated) { grid_->AddNumber(row, column, v, dated); }

  const std::vector<uint8_t>& s_;
  SheetGrid* grid_;
  int version_ = 0;
  // Numbers the FORMAT records by order, for the versions whose records carry no index of their
  // own.
  uint32_t formats_seen_ = 0;
  std::unordered_set<uint32_t> date_formats_;
  // The position is the XF index a cell names, the value its format index; the order of the XF
  // records therefore matters.
  std::vector<uint32_t> xf_format_;
  std::vector<uint32_t> sst_;  // indexes into grid texts
  // Tells a workbook without a shared string table from one whose table is empty.
  bool has_sst_ = false;
  // Set when a formula's result is text: the text comes in a later STRING record, which has no row
  // or column, so the cell's place waits in the two fields below.
  bool string_pending_ = false;
  uint32_t string_row_ = 0, string_column_ = 0;
};

// Reads the four-byte header at pos and moves pos past the whole record. Fewer than four bytes
// left is a quiet end; a body longer than the rest of the stream is damage.
bool BiffParser::Next(size_t* pos, Record* r) const {
  if (*pos + 4 > s_.size()) return false;
  const uint8_t* p = s_.data() + *pos;
  r->raw = GetLe16(p);
  r->length = GetLe16(p + 2);
  if (s_.size() - *pos - 4 < r->length) Fail("a record runs past the end of the stream");
  r->at = *pos;
  r->body = p + 4;
  r->wide = r->raw >> 8;
  const uint32_t low = r->raw & 0xFF;
  // BOF is picked out first because 0x0809 has a high byte past 7 and would otherwise keep its raw
  // type.
  if (low == 9 && (r->wide == 0 || r->wide == 2 || r->wide == 4 || r->wide == 8))
    r->type = kBof;
  else
    r->type = r->wide <= 7 ? low : r->raw;
  *pos += 4 + r->length;
  return true;
}

// One byte is kept per character, the low one of a two-byte character, so the result is as long as
// the record's count.
std::string BiffParser::Text(const Record& r, size_t at, int count_bytes) const {
  auto need = [&](size_t n) {
    if (at + n > r.length) Fail("a text runs past its record");
  };
  need(static_cast<size_t>(count_bytes));
  const uint32_t count = count_bytes == 1 ? r.body[at] : GetLe16(r.body + at);
  at += static_cast<size_t>(count_bytes);
  bool wide_chars = false;
  if (version_ == 8) {
    need(1);
    const uint8_t option = r.body[at++];
    wide_chars = option & 1;
    // Both lengths stand before the characters and are stepped over; the data they describe
    // follows the characters and is not read here. With both bits set the text starts 6 bytes
    // further on.
    if (option & 8) at += 2;  // rich-text run count
    if (option & 4) at += 4;  // extension length
  }
  // Also covers the bytes just stepped over, since `at` has already moved past them.
  need(static_cast<size_t>(count) * (wide_chars ? 2 : 1));
  std::string text;
  text.reserve(count);
  for (uint32_t i = 0; i < count; ++i) text.push_back(static_cast<char>(r.body[at + (wide_chars ? 2 * i : i)]));
  return text;
}

// An XF index past the table counts as no date rather than as damage.
bool BiffParser::DateFormat(uint32_t xf) const {
  return xf < xf_format_.size() && date_formats_.count(xf_format_[xf]) > 0;
}

// A date needs an M together with a D or a Y. "mm/dd/yyyy" passes; "h:mm" has no D or Y, and
// "[Red]0.00" has a D but no M, so both stay plain numbers.
bool IsDateFormatText(const std::string& text) {
  bool m = false, dy = false;
  for (char c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m = m || u == 'M';
    dy = dy || u == 'D' || u == 'Y';
  }
  return m && dy;
}

// Takes pos because a shared string table reads on into the CONTINUE records after it. Parse calls
// this for records inside the worksheet too, as a sheet without workbook globals brings its own
// formats and styles.
void BiffParser::Global(const Record& r, size_t* pos) {
  switch (r.type) {
    case kFormat: {
      std::string text;
      uint32_t index = formats_seen_++;
      // With a high byte, two bytes stand before the text. From BIFF5 on they are the index; in
      // BIFF4 the order count stays in force.
      if (r.wide) {
        if (r.length < 2) Fail("a FORMAT record is cut");
        if (version_ >= 5) index = GetLe16(r.body);
        text = Text(r, 2, version_ == 8 ? 2 : 1);
      } else {
        text = Text(r, 0, 1);
      }
      if (IsDateFormatText(text)) date_formats_.insert(index);
      break;
    }
    case kXf3:
      if (r.length >= 2) xf_format_.push_back(r.body[1]);
      break;
    case kXf5:
      if (r.length >= 4) xf_format_.push_back(GetLe16(r.body + 2));
      break;
    case kDateMode:
      if (r.length >= 2) grid_->base_1904 = GetLe16(r.body) == 1;
      break;
    case kSst: ReadSst(r, pos); break;
    default: break;
  }
}

// Shared strings run across CONTINUE records; a string whose characters are
// cut at a record boundary goes on with a new option byte.
void BiffParser::ReadSst(const Record& first, size_t* pos) {
  // The bodies stay separate spans instead of being joined, because a boundary inside a string's
  // characters has an option byte that must be recognised.
  std::vector<std::pair<const uint8_t*, size_t>> parts;
  if (first.length < 8) Fail("the shared strings are cut");
  const uint32_t unique = GetLe32(first.body + 4);
  parts.emplace_back(first.body + 8, first.length - 8);
  Record c;
  size_t next = *pos;
  // Looks ahead on a copy of the position: pos moves past CONTINUE records alone, so the record
  // that ends the run is still there for the caller.
  while (Next(&next, &c) && c.raw == kContinue) {
    parts.emplace_back(c.body, c.length);
    *pos = next;
  }
  size_t part = 0, at = 0;
  // Moves to the next part that has bytes left; the loop also passes over empty CONTINUE records.
  auto advance = [&]() {
    while (part < parts.size() && at >= parts[part].second) {
      ++part;
      at = 0;
    }
    if (part >= parts.size()) Fail("the shared strings end before their count");
  };
  auto byte = [&]() {
    advance();
    return parts[part].first[at++];
  };
  // Goes byte by byte, so a value may lie across two parts.
  auto word = [&]() {
    const uint32_t lo = byte();
    return lo | uint32_t{byte()} << 8;
  };
  auto skip = [&](uint64_t n) {
    while (n > 0) {
      advance();
      const uint64_t k = std::min<uint64_t>(n, parts[part].second - at);
      at += k;
      n -= k;
    }
  };
  has_sst_ = true;
  sst_.clear();
  for (uint32_t i = 0; i < unique; ++i) {
    const uint32_t count = word();
    const uint8_t option = byte();
    uint32_t runs = 0, extension = 0;
    if (option & 8) runs = word();
    if (option & 4) {
      extension = word();
      extension |= word() << 16;
    }
    bool wide_chars = option & 1;
    std::string text;
    text.reserve(count);
    for (uint32_t k = 0; k < count;) {
      // A boundary within the characters: the new part opens with an option byte that may change
      // the width. Of 5 characters, 3 may end one part in 3 bytes and the other 2 take 4 bytes in
      // the next. A string that ends exactly at the boundary leaves the loop first, so no option
      // byte is taken then.
      if (at >= parts[part].second) {
        ++part;
        at = 0;
        if (part >= parts.size()) Fail("the shared strings end before their count");
        wide_chars = byte() & 1;
        continue;
      }
      const uint32_t width = wide_chars ? 2 : 1;
      if (parts[part].second - at < width) Fail("a shared string splits a character");
      text.push_back(static_cast<char>(parts[part].first[at]));
      at += width;
      ++k;
    }
    // Formatting runs take 4 bytes each. The sum is made in 64 bits, since an extension near the
    // 32-bit limit plus the runs would wrap. Unlike characters, these bytes go on across a
    // boundary without an option byte.
    skip(uint64_t{runs} * 4 + extension);
    // LABELSST cells name a string by its table index; sst_ maps that to its place among the
    // grid's texts, which may hold others already.
    grid_->texts.push_back(std::move(text));
    sst_.push_back(static_cast<uint32_t>(grid_->texts.size() - 1));
  }
}

void BiffParser::Cell(const Record& r) {
  const uint8_t* b = r.body;
  // BIFF2 cells have three attribute bytes after row and column, later ones a two-byte XF index,
  // hence heads of 7 and 6 bytes. FORMULA has a zero high byte in BIFF5 and BIFF8 as well, so
  // there the version decides.
  const bool attributes = r.wide == 0 && ((r.type != kFormula && r.type <= kBoolErr) ||
                                          (r.type == kFormula && version_ < 5));
  const size_t head = attributes ? 7 : 6;
  auto need = [&](size_t n) {
    if (r.length < n) Fail("a cell record is shorter than its fields");
  };
  if (r.type == kMulRk) {
    need(6);
    // Row, first column and last column take 6 bytes, and each value 6 more for its XF index and
    // RK number: a length of 18 holds 2 values.
    if ((r.length - 6) % 6 != 0) Fail("a MULRK record holds part of a value");
    const uint32_t row = GetLe16(b), column = GetLe16(b + 2);
    const uint32_t n = (r.length - 6) / 6;
    for (uint32_t k = 0; k < n; ++k) {
      const uint8_t* e = b + 4 + 6 * k;
      if (column + k > 0xFFFF) Fail("a MULRK record runs past the last column");
      Number(row, column + k, DecodeRk(GetLe32(e + 2)), DateFormat(GetLe16(e)));
    }
    return;
  }
  if (r.type == kMulBlank) return;
  need(head);
  const uint32_t row = GetLe16(b), column = GetLe16(b + 2);
  // BIFF2 cells carry the format index itself in six bits of the second attribute byte; the others
  // reach it through their XF.
  const bool dated = attributes ? date_formats_.count(b[5] & 0x3F) > 0 : DateFormat(GetLe16(b + 4));
  switch (r.type) {
    case kBlank: grid_->AddBlank(row, column); break;
    case kInteger:
      need(head + 2);
      Number(row, column, GetLe16(b + head), dated);
      break;
    case kNumber:
      need(head + 8);
      Number(row, column, GetLeDouble(b + head), dated);
      break;
    case kRk:
      need(10);
      Number(row, column, DecodeRk(GetLe32(b + 6)), dated);
      break;
    case kLabel: grid_->AddLabel(row, column, Text(r, head, attributes ? 1 : 2)); break;
    case kLabelSst: {
      need(10);
      const uint32_t index = GetLe32(b + 6);
      if (index >= sst_.size()) Fail("a LABELSST names a string past the shared strings");
      grid_->AddText(row, column, sst_[index]);
      break;
    }
    case kBoolErr:
      need(head + 2);
      // The second byte marks an error code, read as missing; otherwise the first byte is a
      // boolean, read as 0 or 1.
      Number(row, column, b[head + 1] ? MissingValue : b[head], false);
      break;
    case kFormula: {
      need(head + 8);
      const uint8_t* v = b + head;
      // Two 0xFF bytes at the top would make the double a NaN, so no ordinary number is taken for
      // this marker. The first byte then tells the kind of result: text, boolean, empty text, or
      // else an error, which becomes missing.
      if (v[6] == 0xFF && v[7] == 0xFF) {
        switch (v[0]) {
          case 0:
            string_pending_ = true;
            string_row_ = row;
            string_column_ = column;
            break;
          case 1: Number(row, column, v[2], false); break;
          case 3: grid_->AddBlank(row, column); break;
          default: Number(row, column, MissingValue, false); break;
        }
      } else {
        Number(row, column, GetLeDouble(v), dated);
      }
      break;
    }
    default: break;
  }
}

int32_t BiffParser::Parse(const std::optional<std::string>& sheet, std::string* fault) {
  try {
    size_t pos = 0;
    Record r;
    // Anything but a BOF first is no workbook, not a damaged one.
    if (s_.size() < 8 || (GetLe16(s_.data()) & 0xFF) != 9 || GetLe16(s_.data()) > 0x0809) return 1858;
    if (!Next(&pos, &r) || r.type != kBof || r.length < 4) return 1858;
    const uint32_t bof_raw = r.raw;
    // The BOF's high byte settles BIFF2 to BIFF4. BIFF5 and BIFF8 share one record type and differ
    // in the first word of the body.
    switch (r.wide) {
      case 0: version_ = 2; break;
      case 2: version_ = 3; break;
      case 4: version_ = 4; break;
      default: version_ = GetLe16(r.body) == 0x0600 ? 8 : 5; break;
    }
    // Built-in date formats: cells may use these indexes without any FORMAT record defining them.
    if (version_ >= 5)
      for (uint32_t f : {14, 15, 16, 17, 22}) date_formats_.insert(f);
    uint32_t kind = GetLe16(r.body + 2);
    size_t start = 0;
    if (kind == 5) {
      // Workbook globals: the sheets' positions, formats and strings.
      bool found = false;
      // Runs on to the EOF even once the sheet is found, because formats and shared strings may
      // follow the sheet list.
      while (Next(&pos, &r) && r.type != kEof) {
        if (r.type == kBoundSheet && r.length >= 7 && !found) {
          const uint32_t at = GetLe32(r.body);
          // Both bytes zero means a visible worksheet; a hidden sheet or a chart is passed over
          // even when its name matches.
          const bool visible_sheet = r.body[4] == 0 && r.body[5] == 0;
          const std::string name = Text(r, 6, 1);
          auto same = [&](const std::string& a, const std::string& b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
              if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
                return false;
            return true;
          };
          if (visible_sheet && (!sheet || same(name, *sheet))) {
            found = true;
            start = at;
          }
          continue;
        }
        Global(r, &pos);
      }
      if (!found) {
        *fault = sheet ? *sheet : std::string("(none)");
        return 1820;
      }
    } else if (kind == 0x100) {
      // A BIFF4 bundle: each sheet follows a header that gives the distance
      // from itself to the next header.
      while (Next(&pos, &r) && r.type != kBundleOffset) Global(r, &pos);
      if (r.type != kBundleOffset || r.length < 4) Fail("the bundle has no sheet offset");
      size_t at = GetLe32(r.body);
      for (;;) {
        size_t p = at;
        if (!Next(&p, &r) || r.type != kBundleSheet || r.length < 4) Fail("a bundle offset does not lead to a sheet");
        const size_t step = GetLe32(r.body);
        Record bof;
        const size_t sheet_at = p;
        if (!Next(&p, &bof) || bof.type != kBof || bof.length < 4) Fail("a bundle sheet does not begin with BOF");
        // Kind 16 is a worksheet; bundle members of other kinds are stepped over.
        if (GetLe16(bof.body + 2) == 16) {
          start = sheet_at;
          break;
        }
        // The offset must grow and stay inside the stream, which guarantees that this walk ends. A
        // header at 100 with a step of 500 leads to 600.
        if (step == 0 || at + step <= at || at + step >= s_.size()) Fail("the bundle offsets loop or run past the stream");
        at += step;
      }
    }
    if (kind == 5 || kind == 0x100) {
      // Jumps from the end of the globals to the chosen sheet, whose BOF is checked again because
      // the offset comes from the file.
      pos = start;
      if (!Next(&pos, &r) || r.type != kBof || r.length < 4 || GetLe16(r.body + 2) != 16)
        Fail("a sheet offset does not lead to a worksheet");
    } else if (kind != 16 && !(bof_raw == 0x0009 && kind == 0x10)) {
      return 1820;
    }
    // The worksheet, up to its EOF; embedded substreams (charts) are passed over.
    int depth = 0;
    // Depth counts nested BOFs, so a chart's EOF does not end the sheet. A stream that stops
    // without an EOF is accepted.
    while (Next(&pos, &r)) {
      if (r.type == kBof) {
        ++depth;
        continue;
      }
      if (r.type == kEof) {
        if (depth == 0) break;
        --depth;
        continue;
      }
      if (depth > 0) continue;
      switch (r.type) {
        case kBlank:
        case kInteger:
        case kNumber:
        case kLabel:
        case kBoolErr:
        case kFormula:
        case kRk:
        case kMulRk:
        case kMulBlank:
        case kLabelSst:
          if (r.type == kLabelSst && !has_sst_) Fail("a LABELSST without shared strings");
          // Must come before Cell, which may set the flag for this very formula. Clearing it here
          // keeps a stray STRING from filling an earlier cell.
          string_pending_ = false;
          Cell(r);
          break;
        case kString:
          if (string_pending_) {
            grid_->AddLabel(string_row_, string_column_, Text(r, 0, version_ == 2 ? 1 : 2));
            string_pending_ = false;
          }
          break;
        default: Global(r, &pos); break;
      }
    }
    return 0;
  } catch (const Damage& d) {
    *fault = d.fault;
    // Cells added before the damage stay in the grid, so a caller must not use it after a nonzero
    // code.
    return 1859;
  }
}

std::optional<std::string> g_sheet;

}  // namespace

// Bit 1 chooses between a 30-bit signed integer and the top 30 bits of a double; bit 0 asks for
// division by 100. For example 143 is 35 * 4 + 3, so it gives 35 / 100 = 0.35.
double DecodeRk(uint32_t rk) {
  double v;
  if (rk & 2) {
    // Made signed before the shift so that negative numbers keep their sign: 0xFFFFFFFE gives -1.
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  // Divided, not multiplied by 0.01: 35 is 0.35, not 0.35000000000000003.
  return (rk & 1) ? v / 100 : v;
}

int32_t ParseBiffStream(const std::vector<uint8_t>& stream, const std::optional<std::string>& sheet, SheetGrid* grid,
                        std::string* fault) {
  // A cell record takes 10 bytes or more: room for them all at once (pages
  // are only touched when written).
  grid->cells.reserve(stream.size() / 10);
  BiffParser parser(stream, grid);
  return parser.Parse(sheet, fault);
}

void ExcelSheetOption(const std::optional<std::string>& sheet) { g_sheet = sheet; }

// Opens the unit's workbook as a sheet grid. Each failure closes the read unit before it raises
// its error.
bool ExcelReadOpen() {
  std::vector<uint8_t> bytes;
  const std::optional<std::string> sheet = g_sheet;
  // Cleared before anything can fail, so the option serves one read and does not leak into the
  // next.
  g_sheet.reset();
  if (!ReadWholeDataUnit(&bytes)) {
    CloseReadUnit();
    RaiseError(1858, "an Excel");
  }
  // A workbook of Excel 2007 on (.xlsx) is a zip archive of XML parts, no
  // BIFF records: told as such, with what the user can do about it.
  static constexpr uint8_t kZip[4] = {'P', 'K', 3, 4};
  if (bytes.size() >= 4 && std::equal(kZip, kZip + 4, bytes.begin())) {
    // Taken while the unit is still open, because the message names the file after the close.
    const std::string name = ResolvedIOUnit(DataReader().unit)->file;
    CloseReadUnit();
    RaiseError(1882, name);
  }
  std::string fault;
  std::vector<uint8_t> stream;
  const CompoundFile::Status status = ReadWorkbookStream(bytes, &stream, &fault);
  if (status == CompoundFile::kDamaged) {
    CloseReadUnit();
    RaiseError(1859, "Excel", fault);
  }
  // A sound compound document, but with no workbook stream in it.
  if (status == CompoundFile::kOpened && stream.empty()) {
    CloseReadUnit();
    RaiseError(1858, "an Excel");
  }
  SheetGrid grid;
  const int32_t code = ParseBiffStream(status == CompoundFile::kOpened ? stream : bytes, sheet, &grid, &fault);
  switch (code) {
    case 0: break;
    case 1858: CloseReadUnit(); RaiseError(1858, "an Excel");
    case 1859: CloseReadUnit(); RaiseError(1859, "Excel", fault);
    // What remains is 1820: a sheet asked for by name is reported by that name, otherwise the
    // workbook has no usable worksheet.
    default:
      CloseReadUnit();
      if (sheet) RaiseError(1867, *sheet);
      RaiseError(1820);
  }
  OpenSheetGrid(std::move(grid));
  return true;
}

void ReadExcelTable() { ReadSheetGridTable(ExcelReadOpen, true); }

// ---- BIFF3 writer -----------------------------------------------------------

namespace {

struct ExcelWriter {
  bool day_dates = false;  // the date column is of a days calendar: written as day counts
};
// Shared by all output targets, so tables must be written one after another, not interleaved.
ExcelWriter g_xlw;

void Biff(std::string* out, uint32_t type, const std::string& body) { *out += SheetRecord(type, body); }

// Row, column and XF index as three 16-bit words, the 6-byte head that Cell reads back. Row and
// column must have passed InGrid.
std::string CellHead(int32_t row, int32_t column, uint32_t xf) {
  std::string b;
  PutLe16(&b, static_cast<uint32_t>(row));
  PutLe16(&b, static_cast<uint32_t>(column));
  PutLe16(&b, xf);
  return b;
}

bool InGrid(int32_t row, int32_t column) { return row >= 0 && row <= 0xFFFF && column >= 0 && column <= 0xFFFF; }

void ExcelLabel(OutputTarget& out, int32_t row, int32_t column, const char* text) {
  std::string t = CellWriterText(text ? text : "");
  // Cut to 255 bytes, counted after the text conversion.
  if (t.size() > 255) t.resize(255);
  std::string b = CellHead(row, column, 15);
  PutLe16(&b, static_cast<uint32_t>(t.size()));
  b += t;
  std::string r;
  Biff(&r, 0x0204, b);
  out.Write(r);
}

// A missing value becomes an error cell instead of a number, and Cell turns such a cell back into
// missing.
void ExcelNumber(OutputTarget& out, int32_t row, int32_t column, double v, uint32_t xf) {
  std::string r, b = CellHead(row, column, xf);
  if (IsValidValue(v)) {
    PutLeDouble(&b, v);
    Biff(&r, 0x0203, b);
  } else {
    b.push_back(42);  // #N/A
    b.push_back(1);
    Biff(&r, 0x0205, b);
  }
  out.Write(r);
}

}  // namespace

// Each message appends its records straight to the target, so the begin-table message must come
// first and the end-table message last.
void ExcelCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                     const void* value, const char*) {
  switch (message) {
    case kCellBeginTable: {
      g_xlw = ExcelWriter{};
      // Here row and column are the table's extent, not a cell. The table is still written after
      // the warning; cells outside InGrid are dropped.
      if (column > 255 || row > 16384) ReportWarning(1868, static_cast<long>(column), static_cast<long>(row));
      std::string r, b;
      PutLe16(&b, 2);
      PutLe16(&b, 16);
      PutLe16(&b, 0);
      Biff(&r, 0x0209, b);
      // The length is given because the body holds zero bytes, at which a plain literal would end.
      Biff(&r, 0x0022, std::string("\0\0", 2));
      Biff(&r, 0x0056, std::string("\2\0", 2));
      // BIFF3 formats are numbered by order, so "General" is 0 and the date format 1, the index in
      // the second byte of kDateXf.
      for (const char* f : {"General", "mm/dd/yyyy"}) Biff(&r, 0x001E, std::string(1, static_cast<char>(std::strlen(f))) + f);
      static const uint8_t kStyleXf[12] = {0xFF, 0x00, 0xF5, 0xF7, 0xF0, 0xFF, 0x00, 0xCE, 0, 0, 0, 0};
      static const uint8_t kCellXf[12] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCE, 0, 0, 0, 0};
      static const uint8_t kDateXf[12] = {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCE, 0, 0, 0, 0};
      // Fifteen style records take XF indexes 0 to 14, so the plain cell style is 15 and the date
      // style 16. The cell functions use these numbers, so the order must not change.
      for (int i = 0; i < 15; ++i) Biff(&r, 0x0243, std::string(reinterpret_cast<const char*>(kStyleXf), 12));
      Biff(&r, 0x0243, std::string(reinterpret_cast<const char*>(kCellXf), 12));
      Biff(&r, 0x0243, std::string(reinterpret_cast<const char*>(kDateXf), 12));
      b.clear();
      PutLe16(&b, 0x8000);
      PutLe16(&b, 0xFF00);
      Biff(&r, 0x0293, b);
      b.clear();
      PutLe16(&b, 0);
      // The bounds are one past the last row and column, which the extent already is, clamped to
      // 16 bits: 70000 rows are given as 65535.
      PutLe16(&b, static_cast<uint32_t>(std::clamp(row, 0, 0xFFFF)));
      PutLe16(&b, 0);
      PutLe16(&b, static_cast<uint32_t>(std::clamp(column, 0, 0xFFFF)));
      PutLe16(&b, 0);
      Biff(&r, 0x0200, b);
      out.Write(r);
      break;
    }
    case kCellHeader: {
      const auto* h = static_cast<const CellHeaderRecord*>(value);
      const std::string name = CellWriterText(text ? text : "");
      // A header without a name but with a calendar stands over the dates: it writes no cell and
      // just records whether the dates are day counts.
      if (name.empty() && h && h->calendar)
        g_xlw.day_dates = IsDayCountCalendar(h->calendar);
      if (InGrid(row, column) && !name.empty()) ExcelLabel(out, row, column, text);
      break;
    }
    case kCellText:
      if (InGrid(row, column)) ExcelLabel(out, row, column, text);
      break;
    case kCellDateLabel: {
      if (!InGrid(row, column)) break;
      // The table's calendar comes with the label (by variable there is no
      // header cell over the dates to tell it).
      const auto* calendar = static_cast<const CalendarScheme*>(value);
      // The label's own calendar wins; the flag from the header serves when none comes with it.
      const bool day_dates = calendar ? IsDayCountCalendar(calendar) : g_xlw.day_dates;
      double days;
      // Dates of other calendars, and texts that give no day number, are written as labels.
      if (day_dates && SheetDayNumber(text, &days))
        ExcelNumber(out, row, column, days, 16);
      else
        ExcelLabel(out, row, column, text);
      break;
    }
    case kCellReal:
    case kCellInteger:
      if (!InGrid(row, column)) break;
      // Without a value pointer the number is taken from the cell's text.
      ExcelNumber(out, row, column, value ? *static_cast<const double*>(value) : SheetCellNumber(text), 15);
      break;
    case kCellMissing:
      // An #N/A error cell, as for a missing value sent as a value.
      if (InGrid(row, column)) ExcelNumber(out, row, column, MissingValue, 15);
      break;
    case kCellEndTable: {
      std::string r;
      // The EOF record, with an empty body, ends the sheet and must be written before the target
      // is closed.
      Biff(&r, 0x000A, "");
      out.Write(r);
      out.Close();
      break;
    }
    default: break;
  }
}

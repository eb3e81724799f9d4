// Per-entry expressions evaluated over runs of entries instead of entry by
// entry: each code word runs over the whole run, series operands are read as
// contiguous runs of their storage. Only code whose value at an entry cannot
// depend on the order in which the entries are computed is taken (no user
// function, no assignment but the element store of GSET, no random draw, no
// read of the series being written at an entry the run has not written yet,
// only the code words known here); anything else keeps the machine, entry by
// entry.
#pragma once
#include <cstdint>
#include <memory>

struct SeriesRecord;

// Entries computed at a time.
constexpr int kBlockEntries = 256;
// Shorter loops are not worth the translation: they stay entry by entry.
constexpr int kBlockMinEntries = 16;
inline bool WorthRuns(int64_t first, int64_t last) { return last - first + 1 >= kBlockMinEntries; }

// Switch for tests and comparisons: off, every caller keeps the entry-by-entry path.
void SetBlockEvaluation(bool on);
bool BlockEvaluationEnabled();
// Runs of entries computed here so far (tests tell by it which path a loop took).
int64_t BlockRunsDone();

class BlockExpression {
 public:
  enum class Form {
    kValue,       // the value of the code as SET and SST read it: none is NA, INTEGER as REAL
    kStoreReal,   // code that stores a REAL into the element its first push names (GSET): the value stored
  };
  BlockExpression();
  ~BlockExpression();
  BlockExpression(const BlockExpression&) = delete;
  BlockExpression& operator=(const BlockExpression&) = delete;

  // Translates a code block made ready by PrepareCodeBlock. written is the
  // series the loop writes entry by entry as it goes (null when none). False
  // when the block cannot be taken: the caller runs it entry by entry.
  bool Prepare(const int64_t* code, Form form, const SeriesRecord* written);
  // The values at entries first .. first+count-1 (count <= kBlockEntries)
  // into out. False when an entry of the run needs the machine (an INTEGER
  // division by zero warns, a read of the written series reaches an entry
  // that entry by entry would already have written): nothing was changed,
  // and the caller runs these entries entry by entry.
  bool Run(int32_t first, int count, double* out);
  // Whether the code reads the written series at all.
  bool ReadsWritten() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

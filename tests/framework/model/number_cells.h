// A numeric table for the editing tests (model and gui): cell (r, c) holds
// r * 10 + c until a number is stored over it; typed text must be a number
// or the missing value, else "Bad number".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "core/base/missing.h"
#include "core/base/output.h"
#include "framework/model/celledit.h"

template <class Base>
class NumberCells : public Base {
 public:
  std::string Text(int32_t row, int32_t column) const {
    const auto it = stored.find({row, column});
    const double v = it == stored.end() ? row * 10 + column : it->second;
    return IsValidValue(v) ? FormatToString("%g", v) : "NA";
  }
  virtual bool NumberSelected(int32_t /*row*/, int32_t /*column*/) { return false; }
  virtual int NumberKind(int32_t /*row*/, int32_t /*column*/) { return cellkind::kNormal; }

  int GetCell(int32_t row, int32_t column, TableCellText* cell) override {
    cell->Clear();
    cell->text = Text(row, column);
    cell->alignment = cellalign::kRight;
    cell->selected = NumberSelected(row, column);
    return NumberKind(row, column);
  }
  bool AcceptText(const std::string& text) override {
    if (ParseNumericCellText(text, &pending)) return true;
    this->RejectCellText();
    return false;
  }
  void StoreText(const std::string&) override { stored[{this->EditRow(), this->EditColumn()}] = pending; }

  std::map<std::pair<int32_t, int32_t>, double> stored;
  double pending = 0;
};

// The import of R's Nile into a data-file window, as the gui tests of both
// windowed programs answer it.
#pragma once
#include "tests/gui/common/dialogs.h"
#include "tests/gui/dialog_answers.h"

namespace guidialogs {
// The dialogs an import of R's Nile (nile.csv as write.csv writes it: YEAR
// and NILE, no dates) brings: "Import Format" taken as the reader found the
// table, then the dates, annual from 1871. *date is the date dialog,
// answered; the caller waits for its end as its program finishes the import.
inline void AnswerNileImport(HWND* date) {
  *date = nullptr;
  HWND d = WaitDialog("Import Format");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Caption(GetDlgItem(d, 1004)), "File Has 101 Rows and 2 Columns");
  Click(d, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(d); }));
  HWND w = WaitDialog("New Series Date");
  ASSERT_NE(w, nullptr);
  AnswerAnnualStart(w, "1871");
  *date = w;
}
}  // namespace guidialogs

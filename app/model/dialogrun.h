// The user dialogs and matrix windows of programs run without windows: each
// is written to the output and answered from the answers file.
#pragma once
#include <string>

struct ArrayDescriptor;
class MatrixSheet;
class UserDialog;

// "[DBOX] caption", one line per control ("[DBOX] n. KIND label", entries
// below their control), then answer lines "n=text" until OK or CANCEL: a
// text or combo box takes the text, a check box 0 or 1, a radio button 1, a
// drop-down list an entry number, a list entry numbers, a spin button its
// step, a matrix "row column value" (edited) or its selection (as a
// selection window's answer). A refused field shows its alert and more
// lines are read; none left is Cancel; a line that is no answer is error
// 1862. 1 for OK, 0 for Cancel (the variables are then the caller's to put back).
int RunUserDialogFromAnswers(UserDialog& dialog);

// "[MEDIT] title rows x columns". A selection window then takes one answer
// line with what the selection variable receives (rows; each row's column;
// each column's row; a row and a column) and writes it; an empty line or
// none left keeps the selection it opened with.
void RunMatrixWindowFromAnswers(MatrixSheet& sheet, const std::string& title, ArrayDescriptor* selection);

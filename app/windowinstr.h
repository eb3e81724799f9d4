// DBOX and MEDIT: the user dialogs and matrix windows of programs. The
// instructions build the portable models (app/model/userdialog.h,
// matrixsheet.h) and hand them to the window hooks; without windows the
// hooks run them from the answers file (app/model/dialogrun.h).
#pragma once
#include <memory>
#include <string>

class MatrixSheet;
class UserDialog;
struct ArrayDescriptor;

// A matrix window to open. A selection window writes its selection into the
// INTEGER vector of that name when it closes.
struct MatrixWindowRequest {
  std::unique_ptr<MatrixSheet> sheet;
  std::string title;
  bool modal = false;       // the program waits until the window is closed
  std::string selection_name;
  ArrayDescriptor* selection = nullptr;  // the same, valid while the instruction runs
  // The instruction's last window: a program paused by its modal windows
  // waits after this one has opened.
  bool last = true;
};

struct WindowInstructionHooks {
  // Runs the defined dialog modally: 1 OK, 0 Cancel.
  int (*run_user_dialog)(UserDialog& dialog);
  void (*open_matrix_window)(MatrixWindowRequest request);
};
WindowInstructionHooks& WindowHooks();
// An editable, non-modal viewer of the global REAL array of that name,
// titled with it; false (nothing made) when the name is no such array.
bool MatrixViewerRequest(const std::string& name, MatrixWindowRequest* request);
// Puts back the headless runs.
void ResetWindowHooks();

// The dialog being defined, or null; ForgetUserDialog drops it (also done by
// the interpreter's reset).
UserDialog* PendingUserDialog();
void ForgetUserDialog();

void RegisterWindowInstructions();

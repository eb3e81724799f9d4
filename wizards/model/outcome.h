// What a wizard's OK gives: the instruction text to insert, or a refusal that
// the dialog shows in its alert box before putting the focus on a field.
//
// Every wizard of the portable model follows one pattern (see transform.h for
// the first examples):
//   - XxxState: the dialog's contents as the user left them: field texts
//     exactly as typed, choice indexes, check boxes, the names picked in
//     series combos (empty: nothing picked).
//   - XxxMemory: the settings a wizard remembers from one opening to the next
//     for the whole run (never saved); RememberedXxx() is the program's copy.
//   - XxxInitialState(memory, ...): what OnInit puts in the controls.
//   - AcceptXxx(state, memory): Validate and OnAccept in one pure function of
//     the state, the remembered settings and the workspace; it returns the
//     text (several instructions form one insertion) or the first refusal,
//     and updates the memory as the dialog's OK would.
// Controls are addressed by index (control id 1000 + index; 1 OK, 2 Cancel);
// every wizard header names the indexes of its dialog, which is how a refusal
// names its field.
#pragma once
#include <string>

struct WizardRefusal {
  std::string message;  // the alert's text
  int field = 0;        // control index to focus (0: none)
  // The selection to give the field afterwards, as EM_SETSEL takes it:
  // (0, -1) the whole text, (n, n) the caret at n, (-1, ...) leave it.
  int select_start = 0;
  int select_end = -1;
};

struct WizardOutcome {
  bool accepted = false;
  std::string text;       // instruction lines, each ended by "\n" (may be empty)
  WizardRefusal refusal;  // when not accepted

  static WizardOutcome Accept(std::string text) {
    WizardOutcome o;
    o.accepted = true;
    o.text = std::move(text);
    return o;
  }
  static WizardOutcome Refuse(WizardRefusal refusal) {
    WizardOutcome o;
    o.refusal = std::move(refusal);
    return o;
  }
  static WizardOutcome Refuse(std::string message, int field, int select_start = 0, int select_end = -1) {
    return Refuse(WizardRefusal{std::move(message), field, select_start, select_end});
  }
};

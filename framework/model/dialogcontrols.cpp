/*
 * Reads a real number from a dialog field, reporting a refused text on the field and folding every
 * refusal code into -1.
 */
#include "framework/model/dialogcontrols.h"

#include "framework/model/fields.h"

int ReadRealField(DialogControls& dialog, int index, double* out, double min, double max, bool required) {
  const int r = ParseRealFieldText(dialog.ControlText(index, 60), out, min, max, required);
  if (r == 0 || (r == 1 && !required)) return r;
  dialog.ReportField(index, RealFieldMessage(r, required));
  return -1;
}

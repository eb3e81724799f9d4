/*
 * Feeds a vector of values to the import engine through reader callbacks, one value per item; the
 * step to a new row does nothing.
 */
#include "dataio/outside/outsideread.h"

#include "core/base/missing.h"
#include "core/io/fieldtokens.h"
#include "dataio/engine/importengine.h"

namespace {
OutsideValues* g_values = nullptr;
}  // namespace

// The pointer is kept, so the values must outlive the reading.
void InstallOutsideValueReader(OutsideValues* values) {
  g_values = values;
  SetReaderCallbacks(
      [] {
        if (g_values->cursor >= g_values->values.size()) return false;
        g_values->value = g_values->values[g_values->cursor++];
        return true;
      },
      [] {}, [] { return static_cast<int>(kTokenReal); },
      [] {
        const double* code = DataReader().na_code;
        return code && g_values->value == *code ? MissingValue : g_values->value;
      },
      nullptr, nullptr);
}

/*
 * Passes the expression compiler's plain integer types to the shared type-code helpers for
 * compatibility tests and printed names.
 */
#include "core/lang/exprtypes.h"

#include "core/base/typecodes.h"

namespace et {

bool TypesCompatible(int actual, int required) {
  return ::TypesCompatible(static_cast<TypeCode>(actual), static_cast<TypeCode>(required));
}

std::string TypeName(int t) {
  char buffer[64] = {0};
  TypeNameText(static_cast<TypeCode>(t & 0xFFF), buffer);
  return buffer;
}

}  // namespace et

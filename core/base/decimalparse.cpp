/*
 * Defines 651 pairs of 64-bit words, filled from an included file.
 */
#include "core/base/decimalparse.h"

namespace decimal_detail {
const uint64_t kPowersOfFive[651][2] = {
#include "core/base/decimalpowers.inc"
};
}  // namespace decimal_detail

// Typed arguments for the formatted-output engine and for error messages.
// A format can never read an argument of the wrong type or one that was not passed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/base/complex.h"

struct FmtArg {
  enum class Kind : uint8_t { Int, Double, Str, Complex, Ptr };
  Kind kind;
  union {
    int64_t i;
    double d;
    const char* s;
    Complex c;
    const void* p;
  };
  FmtArg(int v) : kind(Kind::Int), i(v) {}
  FmtArg(unsigned v) : kind(Kind::Int), i(v) {}
  FmtArg(long v) : kind(Kind::Int), i(v) {}
  FmtArg(unsigned long v) : kind(Kind::Int), i(static_cast<int64_t>(v)) {}
  FmtArg(long long v) : kind(Kind::Int), i(v) {}
  FmtArg(unsigned long long v) : kind(Kind::Int), i(static_cast<int64_t>(v)) {}
  FmtArg(short v) : kind(Kind::Int), i(v) {}
  FmtArg(unsigned short v) : kind(Kind::Int), i(v) {}
  FmtArg(char v) : kind(Kind::Int), i(v) {}
  FmtArg(bool v) : kind(Kind::Int), i(v) {}
  FmtArg(double v) : kind(Kind::Double), d(v) {}
  FmtArg(float v) : kind(Kind::Double), d(v) {}
  FmtArg(const char* v) : kind(Kind::Str), s(v ? v : "") {}
  FmtArg(char* v) : kind(Kind::Str), s(v ? v : "") {}
  // The string must outlive the call that receives the argument list.
  FmtArg(const std::string& v) : kind(Kind::Str), s(v.c_str()) {}
  FmtArg(Complex v) : kind(Kind::Complex), c(v) {}
  FmtArg(const void* v) : kind(Kind::Ptr), p(v) {}
};

using FmtArgList = std::span<const FmtArg>;

// Builds a FmtArgList on the stack from a pack; no heap allocation.
#define MOLV_FMT_ARGS(pack)                                   \
  const FmtArg molv_fmt_storage_[] = {FmtArg(pack)..., FmtArg(0)}; \
  const FmtArgList molv_fmt_list_(molv_fmt_storage_, sizeof...(pack))

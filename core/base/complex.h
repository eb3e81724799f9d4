// The language's COMPLEX value: real part first, 16 bytes.
#pragma once

struct Complex {
  double re = 0.0;
  double im = 0.0;
};

# Reference values for the complex elementary functions of
# tests/numerics/signal/complexmath_test.cpp: far out, where a naive formula
# overflows or underflows, and beside the branch cut of the square root and
# the logarithm. Made with Debian python3-mpmath 1.2.1 at 40 digits:
#   /usr/bin/python3 make_complex_reference.py > complex_reference.txt
# Each line: function, the argument's real and imaginary parts (exact
# doubles), the result's real and imaginary parts rounded to doubles (inf:
# beyond the double range; abs has an imaginary part of 0).
import mpmath
from mpmath import mp, mpc, mpf

mp.dps = 40
cases = [
    ("abs", 1e200, 1e200), ("abs", 1e-300, 1e-300), ("abs", 3e-320, -4e-320), ("abs", -1e308, 1e308),
    ("log", 1e-300, 1e-300), ("log", 1e300, -1e300), ("log", -1.0, 1e-300), ("log", -1.0, -1e-300),
    ("log", 1.0, 1e-10), ("log", -1e308, -1e308),
    ("exp", 710.0, 0.5), ("exp", 709.0, 2.0), ("exp", -745.0, 1.0), ("exp", 1.0, 1e-300),
    ("sqrt", -1.0, -1e-7), ("sqrt", -1.0, 1e-7), ("sqrt", -4.0, 1e-9), ("sqrt", 1e200, 1e200),
    ("sqrt", 1e-320, 1e-320), ("sqrt", -1e308, 1e308), ("sqrt", 1.0, -1e-300), ("sqrt", -1e-300, -1e-310),
]
for name, a, b in cases:
    z = mpc(mpf(a), mpf(b))
    w = {"abs": lambda: mpc(abs(z), 0), "log": lambda: mpmath.log(z), "exp": lambda: mpmath.exp(z),
         "sqrt": lambda: mpmath.sqrt(z)}[name]()
    part = lambda v: "inf" if abs(v) > mpf("1.7976931348623157e308") else repr(float(v))
    print(name, repr(a), repr(b), part(w.real), part(w.imag))

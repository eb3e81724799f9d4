#!/usr/bin/python3
# Roots of random real polynomials for the polynomial-root tests.
# Made with Debian's python3-numpy 1.24.2 (Python 3.11.2):
#   /usr/bin/python3 make_poly_reference.py > poly_reference.txt
# Per polynomial: "poly DEGREE", one line of the DEGREE + 1 coefficients
# (constant first), then DEGREE lines "re im" of numpy.roots, in numpy's order.
import numpy as np

rng = np.random.default_rng(20240519)
print("# numpy", np.__version__)
for degree in range(2, 13):
    for _ in range(20):
        c = rng.standard_normal(degree + 1)
        roots = np.roots(c[::-1])  # numpy wants the leading coefficient first
        print("poly", degree)
        print(" ".join("%.17g" % v for v in c))
        for z in roots:
            print("%.17g %.17g" % (z.real, z.imag))

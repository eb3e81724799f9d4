#!/usr/bin/python3
# A second, independent transcription of the generator (MRG32k3a seeded by
# the seed mapping) and of the normal and gamma methods, in Python doubles,
# to check the C++ stream bit for bit.
#   /usr/bin/python3 make_random_reference.py > random_reference.txt
# (Python 3.11.2 from Debian; needs normal_segments.txt beside it.)
import math, os

M1, M2, NORM = 4294967087.0, 4294944443.0, 2.328306549295728e-10
here = os.path.dirname(os.path.abspath(__file__))
T = [float(l.split()[1]) for l in open(os.path.join(here, "normal_segments.txt")) if not l.startswith("#")]

class Gen:
    def __init__(self, seed):
        r = lambda b, m: b - math.trunc(b / m) * m
        s10 = r(seed * 810728.0, M1); s11 = r(s10 * 1403580.0, M1); s12 = r(s11 * 810728.0, M1)
        s20 = r(seed * 1370589.0, M2); s21 = r(s20 * 527612.0, M2); s22 = r(s21 * 1370589.0, M2)
        self.s1 = [s10, s11, s12]; self.s2 = [s20, s21, s22]
    def u(self):
        p1 = 1403580.0 * self.s1[1] - 810728.0 * self.s1[0]
        p1 -= math.trunc(p1 / M1) * M1
        if p1 < 0: p1 += M1
        self.s1 = [self.s1[1], self.s1[2], p1]
        p2 = 527612.0 * self.s2[2] - 1370589.0 * self.s2[0]
        p2 -= math.trunc(p2 / M2) * M2
        if p2 < 0: p2 += M2
        self.s2 = [self.s2[1], self.s2[2], p2]
        return (p1 - p2) * NORM if p1 > p2 else (p1 - p2 + M1) * NORM
    def normals(self, count):
        out = []
        a = self.u()
        for _ in range(count):
            s, i = 0.0, 0
            while True:
                if a == 1.0: a = self.u()
                b = 2.0 * a
                if b < 1.0: break
                a = b - 1.0; s += T[i]; i += 1
            while True:
                d = T[i] * b; g = d * (d / 2.0 + s); c = self.u()
                ok = False
                while True:
                    if g <= c: ok = True; break
                    f = self.u()
                    if c > f: g = f; c = self.u(); continue
                    b = (f - c) / (1.0 - c); break
                if ok: break
            a = 2.0 * (c - g) / (1.0 - g)
            if a >= 1.0: x = s + d; a -= 1.0
            else: x = -(s + d)
            out.append(x)
        return out
    def gamma(self, shape):
        if shape > 1.0:
            am = shape - 1.0; s = math.sqrt(2.0 * am + 1.0)
            while True:
                while True:
                    x1 = 2.0 * self.u() - 1.0; x2 = 2.0 * self.u() - 1.0
                    if x1 * x1 + x2 * x2 <= 1.0: break
                t = x2 / x1; y = s * t + am
                if y <= 0.0: continue
                if self.u() <= math.exp(am * math.log(y / am) - s * t) * (1.0 + t * t): return y
        q = 2.718281828459045 / (shape + 2.718281828459045)
        while True:
            u1 = self.u(); u2 = self.u()
            if u1 > q:
                y = 1.0 - math.log((1.0 - u1) / (1.0 - q))
                if y ** (shape - 1.0) >= u2: return y
            else:
                y = (u1 / q) ** (1.0 / shape)
                if math.exp(-y) >= u2: return y

g = Gen(1)
for v in [g.u() for _ in range(4)]: print("uniform1 %r" % v)
g = Gen(1)
for v in g.normals(12): print("normal1 %r" % v)
g = Gen(12345)
for v in g.normals(5): print("normal12345 %r" % v)
for shape in (0.4, 1.0, 3.7):
    g = Gen(99)
    print("gamma99 %r %s" % (shape, " ".join("%r" % g.gamma(shape) for _ in range(4))))

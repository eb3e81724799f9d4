import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
class Ref:
    v = 0.0
def add(ref, b):
    ref.v = ref.v + b
s = Ref()
for i in range(1, n + 1):
    add(s, 0.5)
print("%13.5g" % s.v)

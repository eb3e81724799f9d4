import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000000
def add(a, b):
    return a + b
s = 0.0
for i in range(1, n + 1):
    s = add(s, 0.5)
print("RESULT %.17g" % s)

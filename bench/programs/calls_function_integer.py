import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 5000000
def g(x):
    return x * 3 - 2
s = 0.0
for i in range(1, n + 1):
    s = s + g(i)
print("RESULT %.17g" % s)

import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000000
s = 0.0
for i in range(1, n + 1):
    s = s + i * 0.5
print("RESULT %.17g" % s)

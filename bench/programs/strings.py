import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
s, k = "", 0
for i in range(1, n + 1):
    s = s + "ab"
    if len(s) >= 250:
        s = ""
        k = k + 1
print(k, len(s))

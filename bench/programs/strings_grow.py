import sys


def grow(n):
    s = ""
    for i in range(1, n + 1):
        s = s + "0123456789"
    return s


n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
print("RESULT", len(grow(n)))

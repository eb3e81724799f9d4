import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
with open("display.py.out", "w") as out:
    for i in range(1, n + 1):
        print("%d %13.5g %13.5g" % (i, i * 0.5, i * 1.25 + 0.001), file=out)

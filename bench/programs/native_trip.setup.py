"""Writes the lines of native_trip (python3 native_trip.setup.py N): make.src
makes the N series V1..VN of 200 values, Vk = k/2 + T/8 (so that every sum is
exact); trip.src stores them into the file being edited; empty.src
empties the three series compared, so that their sums come from the file,
and result.src shows those sums."""
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
with open("make.src", "w") as f:
    for k in range(1, n + 1):
        f.write("SET V%d = %d*0.5 + T*0.125\n" % (k, k))
middle = (n + 1) // 2
with open("trip.src", "w") as f:
    f.write("STORE V1 TO V%d\n" % n)
with open("empty.src", "w") as f:
    f.write("SET V1 = 0\nSET V%d = 0\nSET V%d = 0\n" % (middle, n))
with open("result.src", "w") as f:
    f.write('DISPLAY "RESULT" *.############ %%SUM(V1) %%SUM(V%d) %%SUM(V%d)\n' % (middle, n))

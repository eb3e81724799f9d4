# N new global names, one assignment a line, compiled and run.
import sys

n = int(sys.argv[1])
source = "\n".join("C%d = [1.0] * 10" % k for k in range(1, n + 1))
names = {}
exec(compile(source, "names", "exec"), names)
print(names["C1"][9])

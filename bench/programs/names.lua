-- N new global names, one assignment a line, compiled and run.
local n = tonumber(arg[1])
local lines = {}
for k = 1, n do lines[k] = "C" .. k .. " = {1,1,1,1,1,1,1,1,1,1}" end
load(table.concat(lines, "\n"))()
print(C1[10])

local n = tonumber(arg[1]) or 10000000
local x, z, y = {}, {}, {}
for t = 1, n do x[t] = t end
for t = 1, n do z[t] = x[t] + 1 end
for t = 1, n do y[t] = 2 * x[t] + math.log(z[t]) end
local s = 0.0
for t = 1, n do s = s + y[t] end
print(string.format("%13.5g", s))

local n = tonumber(arg[1]) or 5000000
local function g(x) return x * 3 - 2 end
local s = 0.0
for i = 1, n do s = s + g(i) end
print(string.format("RESULT %.17g", s))

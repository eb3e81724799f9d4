-- The procedure changes its caller's variable: a table field stands for it.
local n = tonumber(arg[1]) or 1000000
local function add(ref, b) ref.v = ref.v + b end
local s = { v = 0.0 }
for i = 1, n do add(s, 0.5) end
print(string.format("%13.5g", s.v))

local n = tonumber(arg[1]) or 10000000
local s = 0.0
for i = 1, n do
  s = s + i * 0.5
end
print(string.format("RESULT %.17g", s))

local n = tonumber(arg[1]) or 10000000
local s = 0.0
for i = 1, n do
  s = s + math.sin(i * 0.001)
end
print(string.format("RESULT %.17g", s))

local n = tonumber(arg[1]) or 100000
local function mul(a, b)
  local c = {}
  for i = 1, 3 do
    c[i] = {}
    for j = 1, 3 do
      local v = 0.0
      for k = 1, 3 do v = v + a[i][k] * b[k][j] end
      c[i][j] = v
    end
  end
  return c
end
local s = 0.0
for i = 1, n do
  local c = mul({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {7.0, 8.0, i}}, {{1.0, 0.0, 1.0}, {0.0, 1.0, 0.0}, {1.0, 1.0, i}})
  s = s + c[3][3]
end
print(string.format("%13.5g", s))

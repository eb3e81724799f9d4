local n = tonumber(arg[1]) or 100000
local out = io.open("display.lua.out", "w")
for i = 1, n do
  out:write(string.format("%d %13.5g %13.5g\n", i, i * 0.5, i * 1.25 + 0.001))
end
out:close()

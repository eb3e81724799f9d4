local n = tonumber(arg[1]) or 1000000
local s, k = "", 0
for i = 1, n do
  s = s .. "ab"
  if #s >= 250 then s = ""; k = k + 1 end
end
print(k, #s)

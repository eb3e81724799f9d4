import dbfread
last = None
columns = [[] for _ in range(10)]
for record in dbfread.DBF("data.dbf"):
    for j, v in enumerate(record.values()):
        columns[j].append(v)
print(columns[9][-1])

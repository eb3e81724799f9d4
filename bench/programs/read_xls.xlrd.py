import xlrd
sheet = xlrd.open_workbook("data.xls").sheet_by_index(0)
columns = [sheet.col_values(j, 1) for j in range(sheet.ncols)]
print(columns[9][-1])

#!/usr/bin/python3
# The reference of textdata_bench: pandas 1.5.3 (Debian python3-pandas)
# reading the benchmark's big.prn, best of three. Run textdata_bench first (it
# writes the file to the temporary folder).
import pathlib, tempfile, time
import pandas
path = pathlib.Path(tempfile.gettempdir()) / 'molv_textdata_bench' / 'big.prn'
best = min((lambda t: (pandas.read_csv(path, sep=' '), time.perf_counter() - t)[1])(time.perf_counter()) for _ in range(3))
print('pandas %s read_csv: %.3f s' % (pandas.__version__, best))

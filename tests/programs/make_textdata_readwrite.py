#!/usr/bin/python3
# Binary files of textdata_readwrite.prg, written with struct (little-endian):
# good.bin (integer 7, real 2.5, string "hello") to read, bad.bin (a string
# length of 0xFFFFFFFF) to refuse, and the expected out.bin of WRITE(FORMAT=BINARY)
# N A1 S with N = 5, A1 = 10, S = "a string".
import pathlib, struct
here = pathlib.Path(__file__).parent
def string(s):
    return struct.pack('<I', len(s)) + s
(here / 'textdata_readwrite.files' / 'good.bin').write_bytes(struct.pack('<id', 7, 2.5) + string(b'hello'))
(here / 'textdata_readwrite.files' / 'bad.bin').write_bytes(struct.pack('<I', 0xFFFFFFFF) + b'abc')
(here / 'textdata_readwrite.expect' / 'out.bin').write_bytes(struct.pack('<id', 5, 10.0) + string(b'a string'))

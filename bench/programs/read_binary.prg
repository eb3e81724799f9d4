* Reads N observations of ten series from bare doubles (10 N values).
COMPUTE [INTEGER] N = 1000000
ALLOCATE N
OPEN DATA data.bin
DATA(FORMAT=BINARY,ORG=OBS) / C1 C2 C3 C4 C5 C6 C7 C8 C9 C10
DISPLAY C10(N)

* Reads N lines of ten fixed-column fields through a FORTRAN-style format.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
OPEN DATA data.txt
DATA(FORMAT="(10F12.4)",ORG=OBS) / C1 C2 C3 C4 C5 C6 C7 C8 C9 C10
DISPLAY C10(N)

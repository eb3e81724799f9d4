* Wide data: N new series, each made by a SET line of its own (a wide file's
* columns become as many names). names.setup.py writes the lines.
COMPUTE [INTEGER] N = 60000
ALLOCATE 10
SOURCE names.src
DISPLAY C1(10)

DECLARE VECTOR V(6) W
COMPUTE V = ||1|2|3|4|5|6||
OVERLAY V(5) WITH W(2)
DISPLAY W
* Freeing the storage W shows leaves W without data, never pointing into freed memory.
DIM V(10)
DISPLAY W

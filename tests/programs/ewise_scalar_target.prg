* EWI stores into the elements of an array; a scalar, the entry variable T
* among them, has none.
DECLARE INTEGER I
EWI T(I) = I

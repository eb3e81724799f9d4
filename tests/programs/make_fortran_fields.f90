! Reads data_fortran_format.files/fields.txt with the formats of
! data_fortran_format.prg, as gfortran does. Run from tests/programs:
!   gfortran -o /tmp/fields make_fortran_fields.f90 && /tmp/fields
! GNU Fortran (Debian 12.2.0-14+deb12u1) 12.2.0 printed (the DISPLAY line of
! data_fortran_format.out holds the same values):
!  12.000000000000000 12.000000000000000 10200.000000000000 1.2300000000000000 1.5000000000000000 1234.5000000000000 0.0000000000000000 0.0000000000000000 -999.00000000000000
program fields
  implicit none
  integer :: i1, i2, i3
  real(8) :: f4, f5, e6, f7, f8, f9
  open (10, file='data_fortran_format.files/fields.txt', status='old', blank='null')
  read (10, '(BN,I5/I5/BZ,I5/F5.2/F5.2/E10.3/F5.1/F5.1/F5.1)') i1, i2, i3, f4, f5, e6, f7, f8, f9
  close (10)
  print '(9(1X,G0))', real(i1, 8), real(i2, 8), real(i3, 8), f4, f5, e6, f7, f8, f9
end program fields

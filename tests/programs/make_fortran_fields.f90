! Reads data_fortran_format.files/fields.txt with the formats of
! data_fortran_format.prg, as gfortran does. Run from tests/programs:
!   gfortran -o /tmp/fields make_fortran_fields.f90 && /tmp/fields
! GNU Fortran (Debian 12.2.0-14+deb12u1) 12.2.0 printed (the DISPLAY lines of
! data_fortran_format.out hold the same values, or compare with them):
!  12.000000000000000 12.000000000000000 10200.000000000000 1.2300000000000000 1.5000000000000000 1234.5000000000000 0.0000000000000000 0.0000000000000000 -999.00000000000000
!  0.10000000000000001E+301 0.14999999999999999E-1 0.12345000000000000 100000.00000000000
!  T T T T
!  |    123.0000000000000    |    40000.00000000000    |   0.1000000000000000+301|    2.500000000000000    |
!  T T T T
program fields
  implicit none
  integer :: i1, i2, i3, k
  real(8) :: f4, f5, e6, f7, f8, f9
  real(8) :: x(4), g(4), back(4)
  character(len=25) :: cell(4)
  open (10, file='data_fortran_format.files/fields.txt', status='old', blank='null')
  read (10, '(BN,I5/I5/BZ,I5/F5.2/F5.2/E10.3/F5.1/F5.1/F5.1)') i1, i2, i3, f4, f5, e6, f7, f8, f9
  print '(9(1X,G0))', real(i1, 8), real(i2, 8), real(i3, 8), f4, f5, e6, f7, f8, f9
  ! Exponents: three digits without the letter, a sign only, under implied
  ! decimals, and a D exponent.
  rewind (10)
  read (10, '(9(/),G25.16/F5.0/F9.2/D10.3)') x
  close (10)
  print '(4(1X,G0))', x
  print '(4(1X,L1))', x(1) == 1.0d300, x(2) == 1.5d-2, x(3) == 0.12345d0, x(4) == 1.0d5
  ! G25.16 written and read back.
  g = (/ 123.0d0, 40000.0d0, 1.0d300, 2.5d0 /)
  do k = 1, 4
    write (cell(k), '(G25.16)') g(k)
    read (cell(k), '(G25.16)') back(k)
  end do
  print '(1X,4("|",A25),"|")', cell
  print '(4(1X,L1))', back == g
end program fields

#!/bin/sh
# Compiles or links with wineg++ in place of the compiler CMake names first
# (the winelib targets of cmake/winelib.cmake).
shift
exec wineg++ "$@"

// Sparse lag polynomials: the filters of the differencing and filtering
// instructions and the AR and MA polynomials of ARMA models.
#pragma once
#include <cstdint>

// Term i multiplies x(t - lags[i]) by weights[i]. Lags may be negative
// (leads) and may repeat; ARMA polynomials keep their lags ascending and use
// the first four fields only.
struct LagFilter {
  int32_t* lags = nullptr;
  double* weights = nullptr;
  int32_t count = 0;
  int32_t largest = 0;   // largest lag
  int32_t smallest = 0;  // smallest lag
};

// Test distributions (chi-squared, F, t, central and noncentral) with their
// inverses, and the further distributions and multivariate log densities used
// by likelihoods. Invalid or missing arguments give the missing value.
#pragma once
#include <cstdint>

// Chi-squared.
double ChiSquaredSignificance(double x, double df);  // upper tail
double ChiSquaredDensity(double x, double df);
double ChiSquaredStart(double p, double df);  // Wilson-Hilferty start
double InverseChiSquared(double p, double df);  // x with upper tail p

// Noncentral chi-squared: distribution function; its density is kept for
// NoncentralChiSquaredDensity and the inverse.
double NoncentralChiSquared(double x, int32_t df, double noncentrality);
double NoncentralChiSquaredDensity(double x, int32_t df, double noncentrality);
double InverseNoncentralChiSquared(double p, int32_t df, double noncentrality);

// F: upper tail; a missing d2 means infinite denominator degrees of freedom.
double FTestSignificance(double x, double d1, double d2);
double InverseFTest(double p, double d1, double d2);

// Student t.
double TTestSignificance(double t, double df);  // two-tailed
double InverseStudentT(double p, double df);    // t >= 0, two-tailed level p
double InverseTCdf(double p, double df);        // t with P(T <= t) = p
double StudentTDensity(double t, double df);
double NoncentralTCdf(double t, double df, double delta);
double NoncentralTLogDensity(double t, double df, double delta);
double NoncentralTDensity(double t, double df, double delta);

// Counts, beta, logistic.
double PoissonCdf(double mean, int32_t k);
double NegBinomialProbability(double k, double r, double p);
double NegBinomialLogDensity(double k, double r, double p);
double LogBetaDensity(double x, double a, double b);
double LogLogisticCdf(double x);
double LogisticCdf(double x, double c);

// Unit-variance generalised error distribution with shape c (1 = normal).
double GedCdf(double x, double c);
double InverseGed(double p, double c);

// Generalised Pareto and generalised extreme value: shape k, location m,
// scale s.
double GpCdf(double x, double k, double m, double s);
double GpLogDensity(double x, double k, double m, double s);
double InverseGp(double p, double k, double m, double s);
double GevCdf(double x, double k, double m, double s);
double GevLogDensity(double x, double k, double m, double s);
double InverseGev(double p, double k, double m, double s);

// Multivariate log densities with covariance S (packed lower triangle,
// n(n+1)/2 doubles). For n > 1, S is replaced by its inverse. A singular or
// indefinite S gives the missing value.
double MvNormalLogDensity(double* S, const double* u, int32_t n);
double MvStudentTLogDensity(double* S, const double* u, int32_t n, double nu);
double MvGedLogDensity(double* S, const double* u, int32_t n, double c);
// W: mean cross-product of the T observations (packed like S).
double MvNormalLogDensityCrossProduct(double* S, const double* W, int32_t n, double T);
double MvNormalConcentratedLogLik(double* S, int32_t n, double T);

// Upper tail of the limit distribution of the stability statistic with P
// components (a sum of P integrals of squared Brownian bridges), by its exact
// series in parabolic cylinder functions; good to 1e-15 absolute.
double NyblomTailProbability(double x, int32_t P);

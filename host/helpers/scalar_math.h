// Scalar mathematics on IEEE doubles, as the platform's maths library gives
// them: the like-named C library functions; rounding takes halfway cases
// away from zero; NaN passes through all of them.
#pragma once

#include <cmath>

inline double muDoubleScalarRound(double x) { return std::round(x); }
inline double muDoubleScalarFloor(double x) { return std::floor(x); }
inline double muDoubleScalarSin(double x) { return std::sin(x); }
inline double muDoubleScalarCos(double x) { return std::cos(x); }
inline double muDoubleScalarTan(double x) { return std::tan(x); }
inline double muDoubleScalarAtan(double x) { return std::atan(x); }
inline double muDoubleScalarSqrt(double x) { return std::sqrt(x); }
inline double muDoubleScalarPower(double x, double y) { return std::pow(x, y); }
inline double muDoubleScalarLog(double x) { return std::log(x); }
inline double muDoubleScalarExp(double x) { return std::exp(x); }
inline double muDoubleScalarAbs(double x) { return std::fabs(x); }
inline bool muDoubleScalarIsNaN(double x) { return std::isnan(x); }

#include "charts/sensor/cell_geometry.h"

#include "charts/sensor/square_root.h"
#include "scalar_math.h"
#include "sf_runtime.h"

namespace sensor {
namespace {

// Stored values, not recomputed from the axes.
constexpr double kAxisRatioSquared = 0.9933056199957392;  // (b/a)^2
constexpr double kMajorSquared = 40680631590769.0;        // a^2
constexpr double kMinorSquared = 40408299984087.055;      // b^2
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

double square(double x) { return muDoubleScalarPower(x, 2.0); }
double radians(double degrees) { return (degrees * kPi) / 180.0; }

// The radius from the cosine c and sine s of the geocentric latitude.
double radius_of(double c, double s, double h) {
  double m = square(c) / kMajorSquared + square(s) / kMinorSquared;
  return square_root(1.0 / m) + h;
}

}  // namespace

double fltpower(double x, double y) {
  if (x < 0.0 && muDoubleScalarFloor(y) != y) sf_identifier_error("Coder:toolbox:power_domainError", 0, nullptr);
  return muDoubleScalarPower(x, y);
}

double geocentric_latitude(double phi) {
  double t = phi * kPi;
  t = t / 180.0;
  t = muDoubleScalarTan(t);
  t = kAxisRatioSquared * t;
  t = muDoubleScalarAtan(t);
  t = t * 180.0;
  return t / kPi;
}

double ellipsoid_radius(double psi, double h) {
  return radius_of(muDoubleScalarCos(radians(psi)), muDoubleScalarSin(radians(psi)), h);
}

double axis_distance(double r, double psi) { return r * muDoubleScalarCos(radians(psi)); }

double equatorial_height(double r, double psi) { return r * muDoubleScalarSin(radians(psi)); }

// The four statements take the cosine and sine of the same angle, and a
// cosine or sine of the same argument is the same value, so one pair
// serves them all.
MeridianPoint meridian_point(double phi, double h) {
  MeridianPoint p;
  p.angle = geocentric_latitude(phi);
  const double c = muDoubleScalarCos(radians(p.angle)), s = muDoubleScalarSin(radians(p.angle));
  p.radius = radius_of(c, s, h);
  p.axis_distance = p.radius * c;
  p.equatorial_height = p.radius * s;
  return p;
}

double meridian_component(double xy1, double xy2, double xy3, double xy4) {
  return square_root(square(xy1 - xy2) + square(xy3 - xy4));
}

double parallel_component(double xy1, double xy2, double lon1, double lon2) {
  return (kTwoPi * (((xy1 + xy2) / 2.0) / 360.0)) * (lon1 - lon2);
}

double combined_distance(double X, double Y) { return square_root(square(X) + square(Y)); }

}  // namespace sensor

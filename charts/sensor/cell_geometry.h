// The sensor's geometry on the reference ellipsoid: a geodetic position
// becomes a point in its meridian plane, and two points a distance. Each
// function is one statement of the kernel, its operations in the kernel's
// order.
#pragma once

namespace sensor {

constexpr double maj_const = 6378137.0;     // semi-major axis a, metres
constexpr double min_const = 6356752.3142;  // semi-minor axis b, metres
constexpr double adjust = 553.463;          // metres per timing-advance step

// x to the power y; a negative x with a fractional y stops the step with
// "Coder:toolbox:power_domainError".
double fltpower(double x, double y);

// Geocentric latitude in degrees of the geodetic latitude phi.
double geocentric_latitude(double phi);
// Distance from the ellipsoid centre of a point at geocentric latitude psi
// and height h above the ellipsoid.
double ellipsoid_radius(double psi, double h);
// Distance of the point from the polar axis.
double axis_distance(double r, double psi);
// Height of the point above the equatorial plane.
double equatorial_height(double r, double psi);

// A position's point in its meridian plane: the four statements above in
// the kernel's order, for a position that no debugger can change between
// them (a tower's, from the constant table, or the aircraft's in a step
// nobody hears).
struct MeridianPoint {
  double angle, radius, axis_distance, equatorial_height;
};
MeridianPoint meridian_point(double phi, double h);

// The distance's component in the meridian plane.
double meridian_component(double xy1, double xy2, double xy3, double xy4);
// The distance's component along the parallel: the arc of the difference
// in longitude on a circle of the two axis distances' mean.
double parallel_component(double xy1, double xy2, double lon1, double lon2);
// The distance from its two components.
double combined_distance(double X, double Y);

}  // namespace sensor

// The kernel's square root, fltpower(x, 0.5), with the bits the host's
// power gives, at about the cost of the processor's square root.
#pragma once

namespace sensor {

// x to the power 0.5, bit for bit as fltpower(x, 0.5) gives it (a negative
// x stops the step there).
double square_root(double x);

// Whether the exact root of x lies within 0.45 units in the last place of
// r, the processor's root of x rounded to nearest, for a positive normal x
// well inside the range of doubles.
bool root_is_clear_of_midpoints(double x, double r);

}  // namespace sensor

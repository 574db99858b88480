#include "charts/sensor/normal_tables.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <numbers>

namespace sensor {
namespace {

// Right edge of the base layer: the root of the 256-layer ziggurat
// equations, of which 3.65415288536101 is the 15-digit form.
constexpr double kEdge = 3.6541528853610088;

// The rows the tables are given with, held exactly as given; the rows
// between them are computed.
constexpr int kGivenFirstRows = 4;                       // E(1..4), F(1..4)
constexpr int kFirstGivenLastE = 254, kFirstGivenLastF = 255;  // E(254..257), F(255..257)
constexpr double kGivenFirstE[] = {0, 0.215241895984875, 0.286174591792068, 0.335737519214422};
constexpr double kGivenFirstF[] = {1, 0.977101701267673, 0.959879091800108, 0.9451989534423};
constexpr double kGivenLastE[] = {3.32024473383983, 3.44927829856143, 3.65415288536101, 3.91075795952492};
constexpr double kGivenLastF[] = {0.00260907274610216, 0.0012602859304986, 0.000477467764609386};

double density(double x) { return std::exp(-0.5 * x * x); }

// The tables hold each value to 15 significant digits.
double to_15_digits(double v) {
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 14);
  double held = v;
  std::from_chars(text, written.ptr, held);
  return held;
}

ZigguratTables build_ziggurat() {
  ZigguratTables t{};
  // Common area of every layer: the base rectangle plus the tail beyond it.
  const double area = kEdge * density(kEdge) + std::sqrt(std::numbers::pi / 2) * std::erfc(kEdge / std::sqrt(2.0));
  auto E = [&t](int k) -> double& { return t.E[k - 1]; };  // 1-based
  E(1) = 0;
  E(256) = kEdge;
  E(257) = area / density(kEdge);
  for (int k = 255; k >= 2; --k) E(k) = std::sqrt(-2 * std::log(area / E(k + 1) + density(E(k + 1))));
  for (int k = 0; k < 257; ++k) {
    t.F[k] = to_15_digits(density(t.E[k]));
    t.E[k] = to_15_digits(t.E[k]);
  }
  std::copy_n(kGivenFirstE, kGivenFirstRows, t.E);
  std::copy_n(kGivenFirstF, kGivenFirstRows, t.F);
  std::copy(std::begin(kGivenLastE), std::end(kGivenLastE), t.E + kFirstGivenLastE - 1);
  std::copy(std::begin(kGivenLastF), std::end(kGivenLastF), t.F + kFirstGivenLastF - 1);
  return t;
}

}  // namespace

const ZigguratTables& ziggurat_tables() {
  static const ZigguratTables tables = build_ziggurat();
  return tables;
}

const double kStripEdges[65] = {
    0.340945,  0.4573146, 0.5397793, 0.6062427, 0.6631691, 0.7136975, 0.7596125, 0.8020356, 0.8417227,
    0.8792102, 0.9148948, 0.9490791, 0.9820005, 1.0138492, 1.044781,  1.0749254, 1.1043917, 1.1332738,
    1.161653,  1.189601,  1.2171815, 1.2444516, 1.2714635, 1.298265,  1.3249008, 1.3514125, 1.3778399,
    1.4042211, 1.4305929, 1.4569915, 1.4834527, 1.5100122, 1.5367061, 1.5635712, 1.5906454, 1.617968,
    1.6455802, 1.6735255, 1.7018503, 1.7306045, 1.7598422, 1.7896223, 1.8200099, 1.851077,  1.8829044,
    1.9155831, 1.9492166, 1.9839239, 2.0198431, 2.0571356, 2.095993,  2.136645,  2.1793713, 2.2245175,
    2.2725186, 2.3239338, 2.3795008, 2.4402218, 2.5075117, 2.5834658, 2.6713916, 2.7769942, 2.7769942,
    2.7769942, 2.7769942};

}  // namespace sensor

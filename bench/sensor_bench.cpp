// One output step of the cellular sensor through the whole block road,
// against a bare kernel making the same draws with no host, hooks or
// checks around it. The bare kernel computes the towers' points in every
// step; a block computes them once when it starts, so the road can come
// out below the kernel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "charts/sensor/cell_geometry.h"
#include "charts/sensor/index_sort.h"
#include "charts/sensor/square_root.h"
#include "charts/sensor/tower_points.h"
#include "charts/sensor/tower_table.h"
#include "charts/sensor/twister.h"
#include "sim/chart_catalog.h"
#include "sim/engine.h"

namespace {

constexpr double kLat = 44.71, kLon = -93.12, kAlt = 420.0;

void BM_SensorStepThroughTheBlockRoad(benchmark::State& st) {
  sim::Module module;
  sim::Engine engine(module);
  sim::Block& block = engine.add_block(sim::block_of("Marrowfield", 2, "Bench/Sensor/Chart"));
  engine.start();
  const double position[3] = {kLat, kLon, kAlt};
  for (int p = 0; p < 3; ++p) std::memcpy(block.input(p), &position[p], 8);
  for (auto _ : st) engine.call(block, SS_METHOD_OUTPUTS);
  engine.terminate();
}
BENCHMARK(BM_SensorStepThroughTheBlockRoad);

// A position's point, statement by statement as the script writes them.
sensor::MeridianPoint point_as_written(double phi, double h) {
  sensor::MeridianPoint p;
  p.angle = sensor::geocentric_latitude(phi);
  p.radius = sensor::ellipsoid_radius(p.angle, h);
  p.axis_distance = sensor::axis_distance(p.radius, p.angle);
  p.equatorial_height = sensor::equatorial_height(p.radius, p.angle);
  return p;
}

// Steps of the kernel as plain code: geometry over the points that
// `aircraft_point()` and `tower_point(i)` give, sort, one uniform and n
// normal draws.
template <class AircraftPoint, class TowerPoint>
void run_bare_kernel(benchmark::State& st, AircraftPoint aircraft_point, TowerPoint tower_point) {
  int32_t event = -1;
  chart::Step step{nullptr, sf_numbers{0, 0, 0}, 0, &event};
  uint32_t twister[625];
  sensor::twister_seed(step, twister, 5489u);
  double outputs[14];
  for (auto _ : st) {
    const sensor::MeridianPoint aircraft = aircraft_point();
    double distance[16];
    for (int i = 0; i < 16; ++i) {
      const sensor::MeridianPoint tower = tower_point(i);
      double X = sensor::meridian_component(aircraft.axis_distance, tower.axis_distance, aircraft.equatorial_height,
                                            tower.equatorial_height);
      double Y = sensor::parallel_component(aircraft.axis_distance, tower.axis_distance, kLon,
                                            sensor::towerlatlonalt[16 + i]);
      distance[i] = sensor::combined_distance(X, Y);
    }
    int n = 1 + static_cast<int>(std::floor(sensor::genrandu(step, twister) * 7));
    double sorted[16], ind[16];
    sensor::index_sort(distance, sorted, ind);
    for (int k = 0; k < 7; ++k) outputs[k] = outputs[7 + k] = 0.1;
    for (int i = 0; i < n; ++i) {
      double v = sensor::mtziggurat(step, twister);
      outputs[i] = sensor::towerlist[static_cast<int>(ind[i]) - 1] * 10 + 0.1;
      outputs[7 + i] = std::round((sorted[i] + 0 * v) / sensor::adjust) + 0.1;
    }
    benchmark::DoNotOptimize(outputs);
  }
}

// The same step as plain code. It computes the towers' points in every
// step, where a block computes them once when it starts.
void BM_SensorBareKernel(benchmark::State& st) {
  run_bare_kernel(
      st, [] { return point_as_written(kLat, kAlt); },
      [](int i) { return point_as_written(sensor::towerlatlonalt[i], sensor::towerlatlonalt[32 + i]); });
}
BENCHMARK(BM_SensorBareKernel);

// The bare kernel with the towers' points computed once, as a block
// computes them: the chart's own arithmetic in a step, the floor that a
// step through the road approaches.
void BM_SensorKernelWithTowerPoints(benchmark::State& st) {
  sensor::TowerPoints towers;
  sensor::compute_tower_points(&towers);
  run_bare_kernel(
      st, [] { return sensor::meridian_point(kLat, kAlt); }, [&towers](int i) { return towers.row[i]; });
}
BENCHMARK(BM_SensorKernelWithTowerPoints);

// The kernel's square root against the C library's power whose bits it
// gives, over squared distances of the sensor's range (1 m to 100 km).
std::vector<double> squared_distances() {
  std::mt19937_64 gen(2);
  std::uniform_real_distribution<double> metres(1.0, 1e5);
  std::vector<double> xs(4096);
  for (double& x : xs) x = metres(gen) * metres(gen);
  return xs;
}

void BM_SensorSquareRoot(benchmark::State& st) {
  const std::vector<double> xs = squared_distances();
  for (auto _ : st) {
    double sum = 0;
    for (double x : xs) sum += sensor::square_root(x);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(xs.size()));
}
BENCHMARK(BM_SensorSquareRoot);

void BM_StdPowHalf(benchmark::State& st) {
  const std::vector<double> xs = squared_distances();
  for (auto _ : st) {
    double sum = 0;
    for (double x : xs) sum += std::pow(x, 0.5);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(xs.size()));
}
BENCHMARK(BM_StdPowHalf);

}  // namespace

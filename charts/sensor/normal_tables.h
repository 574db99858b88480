// Constant tables of the normal draws.
#pragma once

namespace sensor {

// The 256-layer ziggurat of the standard normal density: layer edges E and
// the density at each edge F, 257 values each (1-based in the draws).
struct ZigguratTables {
  double E[257];
  double F[257];
};
// Built once, at first use; a later call only reads.
const ZigguratTables& ziggurat_tables();

// Strip edges of the shr3cong normal method, 65 values.
extern const double kStripEdges[65];

}  // namespace sensor

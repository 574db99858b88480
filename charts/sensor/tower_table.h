// The 16 cell towers the sensor can hear, as data: the chart body and the
// programs that show the table read these same constants. A tower's row
// (1 to 16) is its identity in the kernel; the row order decides ties
// between distances.
#pragma once

#include "charts/sensor/c2_definition.h"

namespace sensor {

using chart::c2::kTowerCount;

// Cell identifiers by row.
inline constexpr double towerlist[kTowerCount] = {5066, 5173, 5021, 5763, 5823, 5612, 5061, 5116,
                                                  5829, 5714, 5798, 5436, 5057, 5018, 5103, 5056};

// Row i: latitude (degrees), longitude (degrees, east positive), altitude
// (metres); stored column by column, all latitudes first.
inline constexpr double towerlatlonalt[kTowerCount * 3] = {
    // latitude
    44.73619, 44.7316763, 44.7483543, 44.7138684, 44.7346486, 44.7180317, 44.5917712, 44.7966108,
    44.7072366, 44.7425731, 44.7972932, 44.7764818, 44.7339825, 44.7030784, 44.6399765, 44.62944,
    // longitude
    -93.0435199, -93.135649, -93.1426252, -93.1374074, -93.1776648, -93.1780504, -93.0083628, -93.0455245,
    -92.891459, -92.8936037, -93.103132, -93.1173677, -93.2136134, -93.2129141, -93.2262889, -93.1524955,
    // altitude
    320, 320, 320, 320, 324, 358, 333, 283, 286, 317, 331, 307, 283, 340, 301, 291};

}  // namespace sensor

#include "charts/sensor/index_sort.h"

#include <cstdint>
#include <utility>

#include "scalar_math.h"
#include "sf_runtime.h"

namespace sensor {
namespace {

constexpr int32_t kN = kTowerCount;

// A for loop over 1..length with a 32-bit counter would overflow at the
// largest length; the loop refuses it before it starts.
void check_forloop_overflow(int32_t length) {
  if (length >= INT32_MAX) {
    const char* args[] = {"coder.internal.indexInt"};
    sf_identifier_error("Coder:toolbox:int_forloop_overflow", 1, args);
  }
}

// Orders each neighbouring pair (k, k+1), k odd.
void sort_pairs(const double* x, int32_t* idx) {
  for (int32_t k = 1; k <= kN; ++k) idx[k - 1] = k;
  for (int32_t k = 1; k < kN; k += 2) {
    if (!sort_le(x[k - 1], x[k])) {
      idx[k - 1] = k + 1;
      idx[k] = k;
    }
  }
}

// Merges the sorted runs from(j..j+w-1) and from(j+w..j+2w-1) into
// to(j..j+2w-1). Each pass merges into the other buffer, so no pass copies
// its runs back.
void merge_runs(const double* x, const int32_t* from, int32_t* to, int32_t j, int32_t w) {
  int32_t p = j, q = j + w;
  const int32_t p_end = j + w, q_end = j + 2 * w;
  const int32_t length = q_end - j;
  for (int32_t k = 0; k < length; ++k) {
    bool take_left = p < p_end && (q >= q_end || sort_le(x[from[p - 1] - 1], x[from[q - 1] - 1]));
    to[j - 1 + k] = take_left ? from[p++ - 1] : from[q++ - 1];
  }
  check_forloop_overflow(length);
}

}  // namespace

bool sort_le(double a, double b) { return b >= a || muDoubleScalarIsNaN(b); }

void index_sort(const double x[kTowerCount], double y[kTowerCount], double ind[kTowerCount]) {
  int32_t first[kN], second[kN];
  int32_t* idx = first;
  int32_t* merged = second;
  sort_pairs(x, idx);
  for (int32_t w = 2; w < kN; w *= 2) {
    for (int32_t j = 1; j <= kN; j += 2 * w) merge_runs(x, idx, merged, j, w);
    std::swap(idx, merged);
  }
  for (int32_t k = 0; k < kN; ++k) {
    y[k] = x[idx[k] - 1];
    ind[k] = idx[k];
  }
}

}  // namespace sensor

// "sf_get_check_sum": the numbers that tell whether the compiled machines
// still match their models. Every answer starts as four zeros.
#include <array>
#include <cstdint>

#include "charts/common/descriptions.h"
#include "registry/queries/arguments.h"
#include "registry/queries/handler_chain.h"
#include "registry/queries/query_handlers.h"
#include "registry/machine_charts.h"

namespace registry {
namespace {

using Checksum = std::array<uint32_t, 4>;

struct KeywordChecksum {
  const char* keyword;
  Checksum value;
};

// The answer to the command without a text as second argument.
constexpr Checksum kBrimlowPlain{3133679040u, 3084085466u, 4014098626u, 802243819u};
constexpr KeywordChecksum kBrimlowKeywords[] = {
    {"machine", {1384740947u, 3140117146u, 1708881779u, 2907309304u}},
    {"exportedFcn", {0, 0, 0, 0}},
    {"makefile", {3613326045u, 1127685943u, 3468704612u, 3641651229u}},
    {"target", {4275977279u, 2171188014u, 765069457u, 1649229680u}},
};
constexpr Checksum kMarrowfieldLibrary{994534525u, 558175964u, 2151936330u, 662715246u};

mxArray* zero_checksum() { return mxCreateDoubleMatrix_730(1, 4, mxREAL); }

// The answer needs room for four doubles. Each uint32_t fits a double exactly, so no digit is
// lost.
void write(mxArray* answer, const Checksum& c) {
  double* out = mxGetPr(answer);
  for (size_t i = 0; i < c.size(); ++i) out[i] = c[i];
}

// Writes the chart's checksum when the number is one of the machine's
// charts; any other number leaves the zeros.
void write_chart(const MachineCharts& machine, const mxArray* number, mxArray* answer) {
  if (const chart::ChartSpec* c = find_chart(machine, read_number(number))) chart::write_check_sum(*c->def, answer);
}

const KeywordChecksum* find_keyword(const TextArgument<20>& keyword) {
  for (const KeywordChecksum& k : kBrimlowKeywords) {
    if (keyword.equals(k.keyword)) return &k;
  }
  return nullptr;
}

bool is_check_sum_call(int nrhs, const mxArray* prhs[]) {
  return nrhs >= 1 && reads_as<20>(prhs[0], "sf_get_check_sum");
}

// Brimlow comes first and refuses "library" calls, which then reach Marrowfield. For "library",
// "Marrowfield" and a chart number, Brimlow sets four zeros and returns 0, offer_in_turn destroys
// them, and Marrowfield makes its own.
constexpr QueryHandler kMachines[] = {Brimlow_get_check_sum, Marrowfield_get_check_sum};

}  // namespace
}  // namespace registry

using namespace registry;

int handle_sf_get_check_sum(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  return offer_in_turn(kMachines, nlhs, plhs, nrhs, prhs);
}

int Brimlow_get_check_sum(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (!is_check_sum_call(nrhs, prhs)) return 0;
  plhs[0] = zero_checksum();
  // A second argument that is not text counts as missing, so it gets the plain checksum and not a
  // refusal.
  if (nrhs < 2 || !is_text(prhs[1])) {
    write(plhs[0], kBrimlowPlain);
    return 1;
  }
  TextArgument<20> keyword(prhs[1]);
  // Keywords are matched before the argument count matters, so "machine" is answered even with
  // further arguments behind it.
  if (const KeywordChecksum* k = find_keyword(keyword)) {
    write(plhs[0], k->value);
    return 1;
  }
  // "chart" needs exactly three arguments. A refusal here leaves the zeros in plhs[0] for
  // offer_in_turn to destroy.
  if (!keyword.equals("chart") || nrhs != 3) return 0;
  // An unknown chart number still counts as answered, with zeros.
  write_chart(kBrimlowCharts, prhs[2], plhs[0]);
  return 1;
}

int Marrowfield_get_check_sum(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (!is_check_sum_call(nrhs, prhs)) return 0;
  plhs[0] = zero_checksum();
  // The tests run left to right, so prhs[2] is read only when it exists.
  if (nrhs < 3 || !reads_as<20>(prhs[1], "library") || !reads_as<100>(prhs[2], kMarrowfieldCharts.name)) return 0;
  // Three arguments ask for the library's own checksum, a fourth for one of its charts; more are
  // refused.
  if (nrhs == 3) write(plhs[0], kMarrowfieldLibrary);
  else if (nrhs == 4) write_chart(kMarrowfieldCharts, prhs[3], plhs[0]);
  else return 0;
  return 1;
}

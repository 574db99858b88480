/*
 * Turns the benchmarks' results into four sections of text cells. Constant tables name the
 * benchmarks and their limits; for each row the figures are looked up by name, divided where two
 * are compared, held to the limit and formatted. An absent figure travels as an empty optional and
 * ends as a dash, so a filtered run still gives every row. Times stay in nanoseconds, and sizes
 * and rates in bytes, until they are formatted.
 */
#include "bench/ratio_table.h"

#include <cmath>
#include <cstdio>

namespace bench {

namespace {

constexpr double kMegabyte = 1 << 20;  // MB in the table's rates and sizes
constexpr const char* kMissing = "—";

// A limit a figure should keep to.
enum class Bound { at_most, below, at_least };
// The limit is in the unit of the figure it judges: a plain ratio, nanoseconds, bytes or bytes per
// second. Zero or less means no target.
struct Target {
  double limit;
  Bound bound;
};

// A benchmark against another doing the same job: the ratio of their times.
struct Pair {
  const char* what;
  // The ratio is ours over other, so a value under 1 means ours took less time.
  const char* ours;
  const char* other;
  Target target;
};

// A benchmark's own figure against a limit.
struct Single {
  const char* what;
  const char* name;
  Target target;
};

constexpr Pair kRoadSteps[] = {
    {"chart 5, frame decoder", "BM_C5Road", "BM_C5Bare", {12, Bound::at_most}},
    {"chart 6, frame assembler", "BM_C6Road", "BM_C6Bare", {4, Bound::at_most}},
    {"chart 7, byte-order encoder", "BM_C7Road", "BM_C7Bare", {4, Bound::at_most}},
    {"chart 2, cell sensor", "BM_SensorStepThroughTheBlockRoad", "BM_SensorBareKernel", {0.6, Bound::at_most}},
};

constexpr Target kAheadOfThePeer{1, Bound::below};
// The zero limit alone marks this case; target_text and met_text both give a dash before looking
// at the bound.
constexpr Target kNoTarget{0, Bound::at_least};  // a figure shown for what it is
constexpr Pair kRandomStreams[] = {
    {"twister words / std::mt19937", "BM_TwisterWords", "BM_StdMt19937Words", kAheadOfThePeer},
    {"uniforms / generate_canonical", "BM_Genrandu", "BM_StdGenerateCanonical", kAheadOfThePeer},
    {"normals / normal_distribution", "BM_Mtziggurat", "BM_StdNormalDistribution", kAheadOfThePeer},
    {"chart's rand / generate_canonical", "BM_ChartRand", "BM_StdGenerateCanonical", kAheadOfThePeer},
    {"chart's randn / normal_distribution", "BM_ChartRandn", "BM_StdNormalDistribution", kAheadOfThePeer},
};

// Limits here are nanoseconds: 1500 is shown as 1.5 µs.
constexpr Single kTimedSteps[] = {
    {"the road alone (a method with no body)", "BM_RoadWithoutABody", {10, Bound::at_most}},
    {"a sensor step through the road", "BM_SensorStepThroughTheBlockRoad", {1500, Bound::at_most}},
};

constexpr Target kMemorySpeed{1024 * kMegabyte, Bound::at_least};
constexpr Single kThroughputs[] = {
    {"brimlow decode, raw out (a process)", "BM_DecodeCommandRaw100MB", kMemorySpeed},
    {"brimlow decode, csv out (a process)", "BM_DecodeCommandCsv100MB", kNoTarget},
    {"decode_capture in memory", "BM_DecodeCapture100MB", kMemorySpeed},
    {"assembler into decoder, one model", "BM_LinkModel100MB", kMemorySpeed},
    {"brimlow block 6 | brimlow block 5", "BM_PipeBlock6ToBlock5", {600 * kMegabyte, Bound::at_least}},
};

constexpr Target kResidentLimit{20 * kMegabyte, Bound::below};

// Three significant figures for the figures of the table.
std::string figure(double v) {
  // The magnitude before rounding picks the decimals: 123.4 gives 123, 12.34 gives 12.3 and 1.234
  // gives 1.23. Values under 1 also keep two decimals, so 0.056 gives 0.06.
  double a = std::fabs(v);
  int decimals = a >= 100 ? 0 : a >= 10 ? 1 : 2;
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The unit is chosen before rounding, so 999.9 reads 1000 ns and not 1.00 µs.
std::string time_text(double ns) {
  if (ns < 1e3) return figure(ns) + " ns";
  if (ns < 1e6) return figure(ns / 1e3) + " µs";
  if (ns < 1e9) return figure(ns / 1e6) + " ms";
  return figure(ns / 1e9) + " s";
}

std::string ratio_text(double r) { return figure(r) + "×"; }

std::string rate_text(double bytes_per_second) {
  char text[48];
  std::snprintf(text, sizeof text, "%.0f MB/s", bytes_per_second / kMegabyte);
  return text;
}

std::string size_text(double bytes) { return figure(bytes / kMegabyte) + " MB"; }

using Format = std::string (*)(double);

std::string or_missing(const std::optional<double>& v, Format format) { return v ? format(*v) : kMissing; }

const char* bound_sign(Bound b) { return b == Bound::at_most ? "≤ " : b == Bound::below ? "< " : "≥ "; }

// "12.0×" as "12×", "1.50 µs" as "1.5 µs": a limit is exact, not measured.
std::string without_trailing_zeros(std::string text) {
  size_t point = text.find('.');
  // With no point the zeros belong to the whole number: 600 MB/s has to stay as it is.
  if (point == std::string::npos) return text;
  size_t end = text.find_first_not_of("0123456789", point + 1);
  if (end == std::string::npos) end = text.size();
  // Looks back from the last digit, not the end of the text, so the unit survives. In 1.50 µs the
  // 5 stops the search and only the 0 goes; in 12.0× the point itself stops it and goes too.
  size_t last = text.find_last_not_of('0', end - 1);
  size_t from = last == point ? point : last + 1;
  return text.erase(from, end - from);
}

std::string target_text(const Target& t, Format format) {
  return t.limit > 0 ? bound_sign(t.bound) + without_trailing_zeros(format(t.limit)) : kMissing;
}

// Compares the unrounded figure, so a ratio of 4.004 against at most 4 is a no although the table
// shows 4.00×.
std::string met_text(const std::optional<double>& v, const Target& t) {
  if (!v || t.limit <= 0) return kMissing;
  bool met = t.bound == Bound::at_most ? *v <= t.limit : t.bound == Bound::below ? *v < t.limit : *v >= t.limit;
  return met ? "yes" : "no";
}

// One of the figures of a benchmark, when it ran and reported it.
std::optional<double> figure_of(const BenchResults& results, const char* name,
                                std::optional<double> BenchFigures::*which) {
  // Callers cannot tell a name that is not in the results from a field that was left empty; both
  // come back as no value.
  auto found = results.find(name);
  return found == results.end() ? std::nullopt : found->second.*which;
}

std::optional<double> processor_ns(const BenchResults& results, const char* name) {
  return figure_of(results, name, &BenchFigures::processor_ns);
}

std::optional<double> ratio_of(const std::optional<double>& ours, const std::optional<double>& other) {
  // A zero time for the other would give an infinite ratio; the row shows a dash instead.
  if (!ours || !other || *other <= 0) return std::nullopt;
  return *ours / *other;
}

std::vector<std::string> pair_row(const BenchResults& results, const Pair& p) {
  // With ours at 300 ns, the other at 100 ns and a limit of at most 4, the cells after the label
  // read 300 ns, 100 ns, 3.00×, ≤ 4× and yes. Their order has to match the headers given in
  // ratio_table.
  std::optional<double> ours = processor_ns(results, p.ours), other = processor_ns(results, p.other);
  std::optional<double> ratio = ratio_of(ours, other);
  return {p.what, or_missing(ours, time_text), or_missing(other, time_text), or_missing(ratio, ratio_text),
          target_text(p.target, ratio_text), met_text(ratio, p.target)};
}

template <size_t N>
TableSection pair_section(const BenchResults& results, std::string title, std::vector<std::string> header,
                          const Pair (&pairs)[N]) {
  // N comes from the array itself, so a pair added to a table becomes a row with no other change.
  TableSection s{std::move(title), std::move(header), {}};
  for (const Pair& p : pairs) s.rows.push_back(pair_row(results, p));
  return s;
}

TableSection timed_steps(const BenchResults& results) {
  TableSection s{"Steps against a time", {"step", "time", "target", "met"}, {}};
  for (const Single& t : kTimedSteps) {
    std::optional<double> ns = processor_ns(results, t.name);
    s.rows.push_back({t.what, or_missing(ns, time_text), target_text(t.target, time_text), met_text(ns, t.target)});
  }
  return s;
}

TableSection throughputs(const BenchResults& results) {
  TableSection s{"Whole captures of 100 MB (MB = 2^20 bytes; a process's rate by its wall time)",
                 {"road", "rate", "target", "met", "by processor time", "peak resident", "under " + without_trailing_zeros(size_text(kResidentLimit.limit))},
                 {}};
  // Only the first rate is held to the row's own target; the rate by processor time is shown
  // without a verdict. The last cell judges peak memory against kResidentLimit, the same for every
  // row, and its heading is made from that constant, so the two cannot drift apart.
  for (const Single& t : kThroughputs) {
    std::optional<double> rate = figure_of(results, t.name, &BenchFigures::bytes_per_second);
    std::optional<double> resident = figure_of(results, t.name, &BenchFigures::peak_resident_bytes);
    s.rows.push_back({t.what, or_missing(rate, rate_text), target_text(t.target, rate_text), met_text(rate, t.target),
                      or_missing(figure_of(results, t.name, &BenchFigures::processor_bytes_per_second), rate_text),
                      or_missing(resident, size_text), met_text(resident, kResidentLimit)});
  }
  return s;
}

}  // namespace

std::vector<TableSection> ratio_table(const BenchResults& results) {
  return {pair_section(results, "Road step against its bare kernel",
                       {"chart", "road", "bare kernel", "ratio", "target", "met"}, kRoadSteps),
          pair_section(results, "Random streams against the standard library",
                       {"stream", "ours", "standard", "ratio", "target", "met"}, kRandomStreams),
          timed_steps(results), throughputs(results)};
}

}  // namespace bench

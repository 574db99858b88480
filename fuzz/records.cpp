// Step records: the fuzz bytes after the first two are a raw or csv input
// of the inputs or the outputs of one chart, as the first byte picks, read
// by a RecordReader over memory. The same bytes read from a stream give the
// same records and the same refusal; split in two, the first part fed
// first, they give them too. Every record read, written by a RecordWriter
// as csv and as raw, reads back the same.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/target.h"
#include "sim/chart_catalog.h"
#include "sim/records.h"

namespace {

using Bytes = std::vector<unsigned char>;

// More records than any input of the fuzzer's length holds.
constexpr size_t kMaxRecords = 1 << 16;
constexpr const char* kName = "fuzz input";

struct Outcome {
  std::vector<Bytes> records;
  std::string refusal;
  size_t trailing = 0;
};

Outcome read_all(sim::RecordReader& reader) {
  Outcome out;
  Bytes record(reader.layout().bytes());
  try {
    while (out.records.size() < kMaxRecords && reader.next(record.data())) out.records.push_back(record);
  } catch (const sim::RecordError& e) {
    out.refusal = e.what();
    if (out.refusal.empty()) fuzz::finding("records: a refusal gave an empty text");
  }
  out.trailing = reader.trailing_bytes();
  if (reader.records() != out.records.size()) fuzz::finding("records: the reader counts another number of records");
  return out;
}

// Same records; a boolean element is the same when its truth is, since it
// is written as 0 or 1.
bool same_records(const std::vector<Bytes>& a, const std::vector<Bytes>& b, const sim::RecordLayout& layout) {
  if (a.size() != b.size()) return false;
  for (size_t r = 0; r < a.size(); ++r) {
    size_t at = 0;
    for (const sim::PortInfo& p : layout.ports) {
      size_t size = static_cast<size_t>(ssDataTypeSize(p.type));
      for (int i = 0; i < p.width; ++i, at += size) {
        bool same = p.type == SS_BOOLEAN ? (a[r][at] != 0) == (b[r][at] != 0)
                                         : std::memcmp(&a[r][at], &b[r][at], size) == 0;
        if (!same) return false;
      }
    }
  }
  return true;
}

void expect_same(const Outcome& a, const Outcome& b, const sim::RecordLayout& layout, const char* how) {
  if (!same_records(a.records, b.records, layout) || a.refusal != b.refusal || a.trailing != b.trailing)
    fuzz::finding(std::string("records: the input read ") + how + " gives other records: '" + a.refusal + "' / '" +
                  b.refusal + "'");
}

Outcome read_memory(const Bytes& data, sim::RecordFormat format, const sim::RecordLayout& layout) {
  sim::RecordReader reader(data, kName, format, layout);
  return read_all(reader);
}

void expect_stream_reads_the_same(const Bytes& data, sim::RecordFormat format, const sim::RecordLayout& layout,
                                  const Outcome& whole) {
  if (data.empty()) return;  // a memory stream holds at least one byte
  Bytes copy = data;
  std::FILE* in = fmemopen(copy.data(), copy.size(), "r");
  if (!in) fuzz::finding("records: no memory stream");
  sim::RecordReader reader(in, kName, format, layout);
  Outcome streamed = read_all(reader);
  std::fclose(in);
  expect_same(whole, streamed, layout, "from a stream");
}

void expect_split_reads_the_same(const Bytes& data, size_t split, sim::RecordFormat format,
                                 const sim::RecordLayout& layout, const Outcome& whole) {
  Bytes first(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(split));
  Bytes rest(data.begin() + static_cast<std::ptrdiff_t>(split), data.end());
  sim::RecordReader reader(rest, kName, format, layout);
  reader.feed_first(first);
  expect_same(whole, read_all(reader), layout, "in two parts");
}

void expect_written_reads_back(const std::vector<Bytes>& records, const sim::RecordLayout& layout) {
  char* text = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  Bytes raw;
  {
    sim::RecordWriter csv(out, kName, sim::RecordFormat::csv, layout);
    sim::RecordWriter memory(raw, layout);
    for (size_t k = 0; k < records.size(); ++k) {
      csv.write(records[k].data(), static_cast<long>(k + 1), 0.25 * static_cast<double>(k));
      memory.write(records[k].data(), static_cast<long>(k + 1), 0.25 * static_cast<double>(k));
    }
  }
  std::fclose(out);
  Bytes written(text, text + length);
  std::free(text);
  Outcome back = read_memory(written, sim::RecordFormat::csv, layout);
  if (!back.refusal.empty() || !same_records(records, back.records, layout))
    fuzz::finding("records: what the csv writer wrote reads back otherwise: " + back.refusal);
  Bytes joined;
  for (const Bytes& r : records) joined.insert(joined.end(), r.begin(), r.end());
  if (raw != joined) fuzz::finding("records: what the raw writer wrote is not the records");
}

int run_records(const uint8_t* data, size_t size) {
  fuzz::LiveValues before = fuzz::LiveValues::now();
  {
    uint8_t pick = size > 0 ? data[0] : 0, split = size > 1 ? data[1] : 0;
    Bytes input(data + (size < 2 ? size : 2), data + size);
    const std::vector<sim::ChartInfo>& charts = sim::known_charts();
    const sim::ChartInfo& chart = charts[pick % charts.size()];
    sim::RecordLayout layout{(pick >> 2) & 1 ? chart.outputs : chart.inputs};
    auto format = (pick >> 3) & 1 ? sim::RecordFormat::csv : sim::RecordFormat::raw;
    if (layout.bytes() == 0) return 0;  // no record to read
    Outcome whole = read_memory(input, format, layout);
    expect_stream_reads_the_same(input, format, layout, whole);
    expect_split_reads_the_same(input, input.size() * split / 256, format, layout, whole);
    expect_written_reads_back(whole.records, layout);
  }
  fuzz::expect_back_at(before, "records");
  return 0;
}

}  // namespace

BRIMLOW_FUZZ_TARGET(records, run_records)

/*
 * Drains a RecordReader into one growing byte vector, using a single record-sized buffer that each
 * pass of the loop refills.
 */
#include "sim/record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace sim {

namespace {
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

std::vector<unsigned char> read_record_file(const std::string& path, RecordFormat format, const RecordLayout& layout) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw RecordError("cannot open " + path + ": " + std::strerror(errno));
  std::vector<unsigned char> records, record(layout.bytes());
  RecordReader reader(file.get(), path, format, layout);
  while (reader.next(record.data())) records.insert(records.end(), record.begin(), record.end());
  // Only raw input leaves anything here: with 8-byte records, a 20-byte file gives two records and
  // then these 4 bytes.
  std::span<const unsigned char> rest = reader.trailing_record();
  records.insert(records.end(), rest.begin(), rest.end());
  return records;
}

}  // namespace sim

// The csv text of values and of the names of the columns that hold them.
//
// A double is written in the shortest form that reads back to the same
// bits; infinities as "Inf" and "-Inf"; the quiet NaN as "NaN", and any
// other NaN as "NaN(0x...)" with its 64 bits in hexadecimal, so that no
// value loses a bit on its way through a csv file. Integers are written as
// integers. A port of one element names its column with the port's name
// ("Lat"); a wider port names one column per element ("frameOut_1" ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/chart_catalog.h"

namespace sim {

// The first two columns of a csv record that a run writes: the step (1 for
// the first) and the simulation time at which the step ran.
inline constexpr const char* kStepColumn = "step";
inline constexpr const char* kTimeColumn = "time";

// Room enough for any value's text.
constexpr size_t kValueTextMax = 40;

// Writes the value's text at `at` (kValueTextMax chars of room); returns its end.
char* write_double(char* at, double v);
char* write_integer(char* at, long long v);
// One element of a port's type read from its bytes, as text.
char* write_element(char* at, DTypeId type, const unsigned char* element);
void append_double(std::string& line, double v);

// The value of a whole field (spaces around it allowed), or none when the
// text is not a number in any of the forms above or that strtod reads.
std::optional<double> parse_double(std::string_view field);

// One name per element of the ports, in record order.
std::vector<std::string> column_names(const std::vector<PortInfo>& ports);
// The record's columns in short: "Lat,Lon,Alt", "dataIn_1..dataIn_83".
std::string record_description(const std::vector<PortInfo>& ports);

// A csv line built field by field. It keeps its text for the next line, so
// lines of the same length allocate nothing.
class CsvLine {
 public:
  CsvLine& text(std::string_view field);
  CsvLine& integer(long long v);
  CsvLine& number(double v);
  CsvLine& none();  // an empty field
  // `count` elements of the type, from their bytes.
  CsvLine& elements(DTypeId type, const void* data, int count);
  // The line with its end; the next field begins a new line.
  const std::string& end();

 private:
  void begin_field();
  std::string line_;
  bool first_ = true;  // the next field is the line's first
  bool ended_ = false;
};

// The fields of one csv line; a field keeps its spaces.
void split_fields(std::string_view line, std::vector<std::string_view>& fields);

}  // namespace sim

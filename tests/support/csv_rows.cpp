#include "tests/support/csv_rows.h"

#include <sstream>

namespace testing_support {

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line, field;
  while (std::getline(lines, line)) {
    rows.emplace_back();
    std::istringstream fields(line + ",");  // so that a last empty field is kept
    while (std::getline(fields, field, ',')) rows.back().push_back(field);
  }
  return rows;
}

}  // namespace testing_support

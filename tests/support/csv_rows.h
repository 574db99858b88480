// A csv text split into rows of fields, empty fields kept.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

std::vector<std::vector<std::string>> csv_rows(const std::string& text);

}  // namespace testing_support

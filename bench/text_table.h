// A table's sections as aligned text: each section's title, then its header
// and rows in columns as wide as their widest cell, the first column to the
// left and the figures to the right.
#pragma once

#include <string>
#include <vector>

#include "bench/ratio_table.h"

namespace bench {

std::string table_text(const std::vector<TableSection>& sections);

}  // namespace bench

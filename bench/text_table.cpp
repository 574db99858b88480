/*
 * Each section is measured whole before its first line is written, so its header and rows share
 * one set of widths.
 */
#include "bench/text_table.h"

#include <algorithm>

namespace bench {

namespace {

constexpr size_t kColumnGap = 3;
constexpr const char* kIndent = "  ";

// Characters as a terminal shows them: UTF-8 continuation bytes take no column.
size_t columns_of(const std::string& cell) {
  // A continuation byte has 10 as its top two bits, so "—", three bytes long, counts as one
  // column.
  return static_cast<size_t>(std::count_if(cell.begin(), cell.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::vector<size_t> column_widths(const TableSection& s) {
  std::vector<size_t> widths(s.header.size(), 0);
  auto widen = [&](const std::vector<std::string>& row) {
    // Cells beyond the header's count are not measured, and line_of drops them.
    for (size_t c = 0; c < row.size() && c < widths.size(); ++c) widths[c] = std::max(widths[c], columns_of(row[c]));
  };
  widen(s.header);
  for (const auto& row : s.rows) widen(row);
  return widths;
}

std::string line_of(const std::vector<std::string>& row, const std::vector<size_t>& widths) {
  std::string line = kIndent;
  for (size_t c = 0; c < row.size() && c < widths.size(); ++c) {
    // Cannot wrap below zero, as the widths were measured over this same row.
    std::string pad(widths[c] - columns_of(row[c]), ' ');
    if (c == 0) line += row[c] + pad;
    else line += std::string(kColumnGap, ' ') + pad + row[c];
  }
  // In an all-blank row npos + 1 is 0, so the indent goes too.
  line.erase(line.find_last_not_of(' ') + 1);
  return line + "\n";
}

}  // namespace

std::string table_text(const std::vector<TableSection>& sections) {
  std::string text;
  for (const TableSection& s : sections) {
    if (!text.empty()) text += "\n";
    std::vector<size_t> widths = column_widths(s);
    text += s.title + "\n" + line_of(s.header, widths);
    for (const auto& row : s.rows) text += line_of(row, widths);
  }
  return text;
}

}  // namespace bench

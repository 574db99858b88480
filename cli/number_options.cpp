/*
 * Checks numeric arguments while the command line is parsed: a validator returns an empty string
 * to accept the text, or the message to show.
 */
#include "cli/number_options.h"

#include <charconv>
#include <cmath>

namespace cli {

namespace {

std::string whole_count(std::string& text) {
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12x" stops short of the end, a number too big for long sets error, and "-1" parses but is
  // negative; all are refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
    return "takes a whole number of steps from 0 up, not '" + text + "'";
  return "";
}

std::string whole_chart(std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // "5.0" passes and "5.5" does not; strtod also reads "inf" and "nan", which isfinite turns away.
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value != std::trunc(value))
    return "a chart number is a whole number (5, 6 or 7 of Brimlow, 2 of Marrowfield), not '" + text + "'";
  return "";
}

}  // namespace

const CLI::Validator kWholeChartNumber(whole_chart, "WHOLE NUMBER");

CLI::Option* add_steps_option(CLI::App* command, std::optional<long>& steps, const std::string& description) {
  return command->add_option("--steps", steps, description)->check(CLI::Validator(whole_count, "N"));
}

}  // namespace cli

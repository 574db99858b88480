/*
 * Formats a run's progress and decides when to show it. attach() registers an observer that counts
 * steps down; when the count runs out, after_step() reads the clock, sets the next count and calls
 * draw() if both the redraw interval and the initial delay have passed. finish() draws the final
 * state regardless of the interval.
 */
#include "sim/observers/progress.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr auto kRedraw = std::chrono::milliseconds(100);    // at most ten times a second
constexpr auto kClockRead = std::chrono::milliseconds(20);  // how often the clock is read, about
constexpr long kMaxStride = 1 << 20;

// Units are powers of 1000 and stop at TB: 999 gives "999 B", 99600 gives "99.6 kB".
std::string bytes_text(double bytes) {
  const char* units[] = {"B", "kB", "MB", "GB", "TB"};
  int u = 0;
  while (bytes >= 1000 && u < 4) {
    bytes /= 1000;
    ++u;
  }
  char text[32];
  std::snprintf(text, sizeof text, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
  return text;
}

// Rounds to whole seconds, with negatives taken as 0: 75 gives "1:15", 3725 gives "1:02:05".
std::string duration_text(double seconds) {
  long s = std::lround(std::max(seconds, 0.0));
  char text[32];
  if (s >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

std::string progress_line(long steps, const RunCounts& counts, double elapsed) {
  std::string line = "step " + std::to_string(steps);
  double read = static_cast<double>(counts.bytes_in);
  bool sized = counts.input_size && *counts.input_size > 0;
  if (sized) {
    double total = static_cast<double>(*counts.input_size);
    char percent[16];
    // Capped, so that reading more than the size first known still shows 100%.
    std::snprintf(percent, sizeof percent, "%.0f%%", 100 * std::min(read / total, 1.0));
    line += "  " + bytes_text(read) + " of " + bytes_text(total) + " (" + percent + ")";
  } else if (counts.bytes_in > 0) {
    line += "  " + bytes_text(read) + " read";
  }
  if (elapsed > 0) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.0f steps/s", static_cast<double>(steps) / elapsed);
    // Throughput is in bytes once any input was read, else in steps.
    line += "  " + (counts.bytes_in > 0 ? bytes_text(read / elapsed) + "/s" : std::string(rate));
  }
  line += "  elapsed " + duration_text(elapsed);
  // Assumes the average speed so far holds: 250 of 1000 bytes after 10 s leaves 10 * 750 / 250 =
  // 30 s.
  if (sized && read > 0 && read < static_cast<double>(*counts.input_size))
    line += "  left " + duration_text(elapsed * (static_cast<double>(*counts.input_size) - read) / read);
  return line;
}

// last_draw_ starts one interval in the past, so the interval never holds back the first draw.
Progress::Progress(std::FILE* out, ProgressSettings settings)
    : out_(out), settings_(settings), start_(Clock::now()), last_read_(start_), last_draw_(start_ - kRedraw) {}

void Progress::attach(Run& run) {
  start_ = last_read_ = Clock::now();
  run.add_observer([this](const Run& r) {
    if (--until_read_ <= 0) after_step(r);
  });
}

// Reads the clock, draws when it is time, and sets the steps until the next
// read so that reads come about kClockRead apart.
void Progress::after_step(const Run& run) {
  Clock::time_point now = Clock::now();
  auto since = now - last_read_;
  // The stride is scaled by how far the last gap missed 20 ms: 100 steps in 80 ms give 25, while
  // 100 steps in 5 ms give 200, since growth is at most double per read. A gap of zero also
  // doubles it.
  double scale = since.count() > 0 ? std::chrono::duration<double>(kClockRead) / since : 2.0;
  // The floor of 1 matters: a stride of 0 would stay 0 however it was scaled.
  stride_ = std::clamp(static_cast<long>(static_cast<double>(stride_) * std::min(scale, 2.0)), 1L, kMaxStride);
  until_read_ = stride_;
  last_read_ = now;
  if (now - last_draw_ >= kRedraw && now - start_ >= std::chrono::duration<double>(settings_.delay_seconds))
    draw(run, now);
}

void Progress::draw(const Run& run, Clock::time_point now) {
  std::string line = progress_line(run.steps(), run.counts(), std::chrono::duration<double>(now - start_).count());
  // Returns to the line's start and erases to its end after the text, or the tail of a longer
  // earlier line would remain.
  if (settings_.terminal) std::fprintf(out_, "\r%s\x1b[K", line.c_str());
  else std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
  last_draw_ = now;
  drawn_ = true;
}

void Progress::finish(const Run& run) {
  Clock::time_point now = Clock::now();
  if (!drawn_ && now - start_ < std::chrono::duration<double>(settings_.delay_seconds)) return;
  draw(run, now);
  // Ends the redrawn line, so that later output starts on a fresh one.
  if (settings_.terminal) std::fputc('\n', out_);
}

}  // namespace sim

/*
 * Turns each call event of a run into one tab-separated line of a text file. While a call runs,
 * the listener collects service names in services_; the event then reaches write(), which puts
 * them under the call's line and empties the list. Write failures do not interrupt the run: the
 * first is kept in error_ and thrown by close(), so a caller that skips close() never learns of
 * it.
 */
#include "sim/observers/call_log.h"

#include <cerrno>
#include <cstring>

#include "host/block/method_names.h"
#include "sim/records.h"
#include "sim/write_failure.h"

namespace sim {

namespace {

constexpr const char* kHeading =
    "# brimlow call log: one line per call of the host into the module: the call, the block, the step, the "
    "outcome, the duration in ns, separated by tabs; a line that starts with a tab is a host service the module "
    "called during the call above it\n";

// Flag 0 is taken as a command before any lookup; a flag with no name keeps its number, as in
// "mexFunction(flag 77)".
std::string call_text(int flag) {
  if (flag == 0) return "mexFunction(command)";
  const char* name = host::method_name(flag);
  return "mexFunction(" + (name ? std::string(name) : "flag " + std::to_string(flag)) + ")";
}

// An error text on one line.
std::string one_line(const std::string& text) {
  // Tabs and line feeds separate the log's fields and records, so neither may survive inside an
  // error text.
  std::string s;
  for (char c : text) s += c == '\n' ? std::string("\\n") : c == '\t' ? std::string(" ") : std::string(1, c);
  return s;
}

}  // namespace

CallLog::CallLog(const std::string& path, bool detail) : path_(path), detail_(detail) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) throw RecordError("cannot open " + path + " for the call log: " + std::strerror(errno));
  note_failure(write_fails() || std::fputs(kHeading, file_) < 0);
  listener_ = [this](const std::string& call) { services_.push_back(call); };
}

CallLog::~CallLog() {
  // The global points into this object and would dangle after it; a listener set by someone else
  // is left alone.
  if (host::service_listener == &listener_) host::service_listener = nullptr;
  if (file_) std::fclose(file_);
}

void CallLog::attach(Run& run) {
  Engine& engine = run.engine();
  engine.observe_calls([this, &engine](const CallEvent& call) {
    // An outputs call belongs to the step being made: with steps() at 4 it is logged as step 5,
    // other calls as step 4.
    write(call, engine.steps() + (call.flag == SS_METHOD_OUTPUTS ? 1 : 0));
  });
  if (detail_) host::service_listener = &listener_;
}

void CallLog::write(const CallEvent& call, long step) {
  if (!file_) return;
  std::string line = call_text(call.flag) + "\t" + (call.block ? call.block->path() : "") + "\tstep " +
                     std::to_string(step) + "\t" + (call.error ? one_line(*call.error) : "ok") + "\t" +
                     std::to_string(call.duration.count()) + " ns\n";
  for (const std::string& service : services_) line += "\t" + service + "\n";
  // Cleared even after a failed write, so that the list cannot grow for the rest of the run.
  services_.clear();
  if (!error_) note_failure(write_fails() || std::fwrite(line.data(), 1, line.size(), file_) != line.size());
}

void CallLog::note_failure(bool failed) {
  // EIO stands in for an errno of 0, because an error_ of 0 means that nothing failed.
  if (failed && !error_) error_ = errno ? errno : EIO;
}

void CallLog::close() {
  if (host::service_listener == &listener_) host::service_listener = nullptr;
  if (!file_) return;
  if (!error_) note_failure(write_fails() || std::fflush(file_) != 0);
  bool closed = std::fclose(file_) == 0;
  // Keeps the destructor from closing the stream a second time.
  file_ = nullptr;
  if (!closed && !error_) error_ = errno;
  if (error_) throw RecordError("cannot write the call log " + path_ + ": " + std::strerror(error_));
}

}  // namespace sim

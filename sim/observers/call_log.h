// A log of every call of the host into the module during a run, one line
// per call: the call ("mexFunction(mdlOutputs)", the method by its name),
// the block's path, the step, the outcome ("ok" or the error text) and the
// duration in nanoseconds, separated by tabs. With detail, each host
// service the module called during the call follows it on its own line,
// indented by a tab. Without a log the run pays nothing.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/runtime/service_trace.h"
#include "sim/run.h"

namespace sim {

class CallLog {
 public:
  // Opens the file and writes its heading; throws RecordError naming it.
  CallLog(const std::string& path, bool detail);
  ~CallLog();
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;

  // Logs the run's calls from now on; the log must outlive the run.
  void attach(Run& run);
  // Writes out what is left; throws RecordError when the file could not be written.
  void close();

 private:
  void write(const CallEvent& call, long step);
  void note_failure(bool failed);

  std::string path_;
  std::FILE* file_ = nullptr;
  bool detail_;
  int error_ = 0;  // what the first failed write gave, 0 while none failed
  std::vector<std::string> services_;  // called during the call in progress
  host::ServiceListener listener_;
};

}  // namespace sim

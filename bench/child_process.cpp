// The peak resident memory is read from the program's own high-water mark
// (VmHWM in /proc/PID/status) while it runs, by a thread that looks every
// few milliseconds; a rise in its last few milliseconds goes unseen. The
// maximum that wait4 reports would not do: it also counts the peak of the
// process that started the program, whose memory the program began in.
#include "bench/child_process.h"

#include "bench/core_pin.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace bench {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(5);

// The high-water mark of the program's resident memory, in bytes; 0 once it has exited.
double high_water_mark(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  double kilobytes = 0;
  while (status >> word)
    if (word == "VmHWM:" && status >> kilobytes) break;
  return 1024 * kilobytes;
}

pid_t spawn_quietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t streams;
  posix_spawn_file_actions_init(&streams);
  posix_spawn_file_actions_addopen(&streams, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) posix_spawn_file_actions_addopen(&streams, fd, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  EveryCore every_core;
  int failed = posix_spawn(&pid, args[0], &streams, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&streams);
  return failed ? -1 : pid;
}

// Follows a program's high-water mark until stopped.
class PeakWatch {
 public:
  explicit PeakWatch(pid_t pid) : thread_([this, pid] { follow(pid); }) {}
  ~PeakWatch() { stop(); }
  double stop() {
    ended_ = true;
    if (thread_.joinable()) thread_.join();
    return peak_;
  }

 private:
  void follow(pid_t pid) {
    for (; !ended_; std::this_thread::sleep_for(kLookEvery)) peak_ = std::max(peak_, high_water_mark(pid));
  }
  std::atomic<bool> ended_{false};
  double peak_ = 0;
  std::thread thread_;  // last, so that it starts after the members it uses
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

}  // namespace

ProcessFigures run_to_end(const std::vector<std::string>& argv) {
  ProcessFigures f;
  auto began = std::chrono::steady_clock::now();
  pid_t pid = spawn_quietly(argv);
  if (pid < 0) return f;
  PeakWatch watch(pid);
  siginfo_t exited{};
  waitid(P_PID, static_cast<id_t>(pid), &exited, WEXITED | WNOWAIT);  // ended, its pid still ours
  f.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  f.peak_resident_bytes = watch.stop();
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return f;
  f.processor_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return f;
}

}  // namespace bench

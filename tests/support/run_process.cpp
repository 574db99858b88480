/*
 * Starts a program on three pipes and either hands the pipe ends to the caller or, in run_process,
 * serves all three from one poll loop until both outputs close, then collects the exit status.
 */
#include "tests/support/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

namespace testing_support {

Spawned spawn_process(const std::vector<std::string>& argv) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep its copy of in[1], or its standard input would never reach the end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent; 127 is the shell's
    // status for a command not found.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  return {pid, in[1], out[0], err[0]};
}

bool wait_until_reading_input(int pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream in(path);
    std::string call, fd;
    // Holds for x86-64, where read is system call 0.
    if (in >> call >> fd && call == "0" && fd == "0x0") return true;  // read(0, ...)
    usleep(10000);
  }
  return false;
}

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input) {
  Spawned p = spawn_process(argv);
  if (p.pid < 0) return {};
  int in[2] = {-1, p.in}, out[2] = {p.out, -1}, err[2] = {p.err, -1};
  pid_t pid = p.pid;
  // A program that exits without reading its input then makes write fail instead of killing the
  // test process. The setting stays after the return.
  std::signal(SIGPIPE, SIG_IGN);
  // A blocking write of a large input could wait for a program that is itself waiting for us to
  // read its output.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  ProcessResult result;
  size_t written = 0;
  bool in_open = true, out_open = true, err_open = true;
  if (input.empty()) {
    close(in[1]);
    in_open = false;
  }
  char buffer[65536];
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    if (in_open) fds[n++] = {in[1], POLLOUT, 0};
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    poll(fds, n, -1);
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in[1]) {
        ssize_t k = write(in[1], input.data() + written, input.size() - written);
        if (k > 0) written += static_cast<size_t>(k);
        if (k < 0 || written == input.size()) {
          close(in[1]);
          in_open = false;
        }
      } else {
        ssize_t k = read(fds[i].fd, buffer, sizeof buffer);
        std::string& sink = fds[i].fd == out[0] ? result.out : result.err;
        if (k > 0) sink.append(buffer, static_cast<size_t>(k));
        else {
          close(fds[i].fd);
          (fds[i].fd == out[0] ? out_open : err_open) = false;
        }
      }
    }
  }
  // The program may close its outputs with input left over; closing ours lets it see the end
  // before we wait for it.
  if (in_open) close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit with 3 gives 3, a kill by signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace testing_support

#pragma once
// Running the executables from tests: to their end, or until their output
// shows a text, when they are asked to quit as a closed window would be
// (SIGTERM becomes the window system's quit message) and then left to end
// by themselves. A watchdog against hangs kills a program that has not
// ended after a generous time (its whole process group, so a shell's
// children go too); the result says so apart from the program's own exit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// The executables unload the GL driver with their window, so the leak
// checker of a sanitizer build would report the driver's own blocks as lost;
// the children run without it (whole runs are leak-checked in-process by
// the main routine's tests, where the drivers stay loaded).
inline std::string ChildSanitizerOptions() {
  const char* current = getenv("ASAN_OPTIONS");
  return std::string(current ? current : "") + (current && *current ? ":" : "") + "detect_leaks=0";
}

struct ProcessResult {
  int exitCode = -1;       // its own exit status; -1 when it did not exit by itself
  int signal = 0;          // the signal that ended it, when one did
  bool watchdog = false;   // killed by the watchdog: it hung (the output ends with a line saying so)
  std::string output;      // standard output and error together
};

// A watchdog only against hangs: far above what any run takes on a loaded
// machine or in a sanitizer build, and below ctest's limit for a test.
constexpr int kProcessWatchdogMs = 240000;

namespace run_process_detail {

inline ProcessResult Run(const std::vector<std::string>& argv, const std::string* marker, int watchdogMs,
                         const std::function<void()>& onStop = nullptr) {
  ProcessResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return r;
  }
  if (pid == 0) {
    setpgid(0, 0);
    setenv("ASAN_OPTIONS", ChildSanitizerOptions().c_str(), 1);
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, 0);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so the group exists before the watchdog may need it
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchdogMs);
  bool asked = false, reading = true, ended = false;
  size_t searched = 0;
  int status = 0;
  while (!ended || reading) {
    if (marker && !asked && r.output.find(*marker, searched) != std::string::npos) {
      kill(pid, SIGTERM);
      asked = true;
    }
    if (marker && !asked) searched = r.output.size() > marker->size() ? r.output.size() - marker->size() : 0;
    if (!r.watchdog && std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      r.watchdog = true;
    }
    if (!ended && waitpid(pid, &status, WNOHANG | (onStop ? WUNTRACED : 0)) == pid) {
      if (!WIFSTOPPED(status)) {
        ended = true;
      } else {
        onStop();
        kill(pid, SIGCONT);
      }
    }
    if (!reading) {
      if (!ended) usleep(10000);
      continue;
    }
    // Once it has ended, only what is already in the pipe is read (a child
    // of its own may hold the pipe open).
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, ended ? 0 : 100) <= 0) {
      if (ended) reading = false;
      continue;
    }
    char buf[4096];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) {
      reading = false;
      continue;
    }
    r.output.append(buf, size_t(n));
  }
  close(fds[0]);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  if (r.watchdog) {
    r.exitCode = -1;
    r.output += "\n[the test's watchdog killed the program: it had not ended after " + std::to_string(watchdogMs / 1000) +
                " s" + (marker && !asked ? ", nor shown \"" + *marker + "\"" : std::string()) + "]\n";
  }
  return r;
}

}  // namespace run_process_detail

// Runs a shell command to its end; its whole output and exit code.
inline ProcessResult RunProgram(const std::string& command, int watchdogMs = kProcessWatchdogMs) {
  return run_process_detail::Run({"/bin/sh", "-c", command}, nullptr, watchdogMs);
}

// Runs argv to its end.
inline ProcessResult RunToEnd(const std::vector<std::string>& argv, int watchdogMs = kProcessWatchdogMs) {
  return run_process_detail::Run(argv, nullptr, watchdogMs);
}

// Starts argv; once its output holds marker it is asked to quit (SIGTERM,
// the window closed) and then left to end by itself. For a marker the
// program shows while it runs, not one of its last lines: one that ends by
// itself is run with RunToEnd.
inline ProcessResult RunUntil(const std::vector<std::string>& argv, const std::string& marker,
                              int watchdogMs = kProcessWatchdogMs) {
  return run_process_detail::Run(argv, &marker, watchdogMs);
}

// RunUntil for a program that stops itself (SIGSTOP) on the way: each time,
// onStop runs (the test changes the world under it) and the program goes on.
inline ProcessResult RunUntilWithStops(const std::vector<std::string>& argv, const std::string& marker,
                                       const std::function<void()>& onStop, int watchdogMs = kProcessWatchdogMs) {
  return run_process_detail::Run(argv, &marker, watchdogMs, onStop);
}

#pragma once
// Running the executables from tests: to their end, or until their output
// shows a text, when they are asked to quit as a closed window would be
// (SIGTERM becomes the window system's quit message).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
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
  int exitCode;  // -1 when it did not exit by itself
  std::string output;
};

inline ProcessResult RunProgram(const std::string& command) {
  ProcessResult r{-1, {}};
  std::string env = "ASAN_OPTIONS='" + ChildSanitizerOptions() + "' ";
  FILE* p = popen((env + command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Starts argv; once its output holds marker (or after timeoutMs) it gets
// SIGTERM; the result is its whole output and exit code.
inline ProcessResult RunUntil(const std::vector<std::string>& argv, const std::string& marker, int timeoutMs = 60000) {
  ProcessResult r{-1, {}};
  int fds[2];
  if (pipe(fds) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    setenv("ASAN_OPTIONS", ChildSanitizerOptions().c_str(), 1);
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
  close(fds[1]);
  auto start = std::chrono::steady_clock::now();
  bool signalled = false;
  for (;;) {
    if (!signalled) {
      auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (r.output.find(marker) != std::string::npos || elapsed.count() > timeoutMs) {
        kill(pid, SIGTERM);
        signalled = true;
      }
    }
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    r.output.append(buf, size_t(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

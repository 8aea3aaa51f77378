/*
 * Turns program and parameter texts into an argument vector, spawns it, and either waits for the
 * child or leaves it to a background thread. File_CreateProcess and File_ShellExecute share
 * Process_SplitArguments and Spawn and differ in how they choose the first argument. The message
 * pump is the only state kept between calls, and it runs only during a waiting start.
 */
#include "Platform/Platform_Process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "Platform/Timing.h"

extern char** environ;

namespace {

// Filled by the areas above at start-up: wiring.
struct Kept {
  ProcessMessagePump pump = nullptr;
};
Kept kept;

std::string WithSlashes(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Spawn(const std::vector<std::string>& args, const char* folder, pid_t* pid) {
  if (args.empty() || args[0].empty()) return false;
  // These pointers borrow the text of args, which must stay unchanged until posix_spawnp returns.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir = WithSlashes(folder);
  // The folder change takes place in the child, so the caller's own current directory does not
  // move.
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  int rc = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

// A program nobody waits for is reaped in the background, so it never
// lingers as a zombie.
void ReapLater(pid_t pid) {
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::vector<std::string> Process_SplitArguments(const char* text) {
  std::vector<std::string> out;
  if (!text) return out;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n'))) {
      if (*p == '\\') {
        // The run is counted first because its meaning depends on what follows. Three backslashes
        // and a quote give one backslash and a literal quote; two and a quote give one backslash
        // and leave the quote for the next pass, where it opens or closes a group.
        size_t n = 0;
        while (*p == '\\') {
          ++n;
          ++p;
        }
        if (*p == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++p;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (*p == '"') {
        if (quoted && p[1] == '"') {
          arg += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg += *p++;
      }
    }
    // An empty pair of quotes still arrives here and gives an empty argument.
    out.push_back(arg);
  }
  return out;
}

void File_SetMessagePump(ProcessMessagePump pump) { kept.pump = pump; }

bool File_CreateProcess(const char* program, const char* parameters, const char* folder, bool wait,
                        int* exitStatus) {
  if (!program || !*program) return false;
  std::vector<std::string> args;
  std::string whole = WithSlashes(program);
  if (IsFile(whole)) {
    // A file of the current folder is run as such, not looked up in PATH.
    args.push_back(whole.find('/') == std::string::npos ? "./" + whole : whole);
    for (std::string& a : Process_SplitArguments(parameters)) args.push_back(std::move(a));
  } else {
    // Program "tool -v" with parameters "x" becomes tool, -v and x. Only the first argument has
    // its backslashes turned into slashes.
    std::string line = std::string(program) + " " + (parameters ? parameters : "");
    args = Process_SplitArguments(line.c_str());
    if (!args.empty()) args[0] = WithSlashes(args[0].c_str());
  }
  pid_t pid;
  if (!Spawn(args, folder, &pid)) return false;
  if (!wait) {
    ReapLater(pid);
    return true;
  }
  int status = 0;
  // Polling instead of blocking lets the pump run between checks. An interrupted waitpid is simply
  // tried again; another error ends the wait.
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    if (kept.pump) kept.pump();
    Timing_Sleep(50000);
  }
  // A failed wait reports -1, yet the call still returns true because the program did start.
  if (exitStatus) *exitStatus = status == -1 ? -1 : ExitCode(status);
  return true;
}

bool File_ShellExecute(const char* file, const char* parameters, const char* folder) {
  if (!file || !*file) return false;
  std::string target = file;
  // Addresses keep their backslashes; only file names are converted.
  bool address = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
  if (!address) target = WithSlashes(file);
  std::vector<std::string> args;
  if (!address && IsFile(target) && access(target.c_str(), X_OK) == 0) {
    args.push_back(target.find('/') == std::string::npos ? "./" + target : target);
    for (std::string& a : Process_SplitArguments(parameters)) args.push_back(std::move(a));
  } else {
    // A text that begins with "-" would reach xdg-open as an option: a file
    // name is made relative, anything else (an address) is refused.
    if (target[0] == '-') {
      if (address) return false;
      target = "./" + target;
    }
    args = {"xdg-open", target};
  }
  pid_t pid;
  if (!Spawn(args, folder, &pid)) return false;
  ReapLater(pid);
  return true;
}

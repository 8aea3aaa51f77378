/*
 * Asks the user for a path by running zenity or, if that could not be run, kdialog, giving both
 * the same request in their own argument forms. Run spawns the program with its standard output on
 * a pipe, reads to the end, waits for the exit and turns status and first line into a result. The
 * call blocks until the chooser ends, and *chosen is written just for FILE_CHOOSER_CHOSEN.
 */
#include "Platform/Platform_FileChooser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/Platform_MessageBox.h"

extern char** environ;

namespace {

// Runs a chooser program and takes the first line it prints.
FileChooserResult Run(const std::vector<std::string>& args, std::string* chosen) {
  int pipeFd[2];
  // The flag closes both ends in the started program; the copy that dup2 puts on descriptor 1 does
  // not inherit it and stays open.
  if (pipe2(pipeFd, O_CLOEXEC) != 0) return FILE_CHOOSER_MISSING;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this copy of the write end is open, the read loop below would not see the end of the
  // output.
  close(pipeFd[1]);
  if (rc != 0) {
    close(pipeFd[0]);
    return FILE_CHOOSER_MISSING;
  }
  std::string out;
  char buf[1024];
  ssize_t n;
  while ((n = read(pipeFd[0], buf, sizeof buf)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  close(pipeFd[0]);
  int status = 0;
  // Reached after a read error as well, so the child is still reaped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // 127: the shell-style "not found" of a program that could not start.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return FILE_CHOOSER_MISSING;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return FILE_CHOOSER_CANCELLED;
  out = out.substr(0, out.find('\n'));
  if (out.empty()) return FILE_CHOOSER_CANCELLED;
  *chosen = out;
  return FILE_CHOOSER_CHOSEN;
}

std::string Joined(const std::vector<std::string>& patterns) {
  std::string s;
  for (const std::string& p : patterns) s += (s.empty() ? "" : " ") + p;
  return s.empty() ? "*" : s;
}

}  // namespace

FileChooserResult Platform_ChooseFile(bool save, const std::vector<FileChooserFilter>& filters,
                                      const std::string& initial, const std::string& title, std::string* chosen) {
  if (!Platform_HasDisplay()) return FILE_CHOOSER_MISSING;
  std::vector<std::string> zenity = {"zenity", "--file-selection"};
  if (save) {
    zenity.push_back("--save");
    zenity.push_back("--confirm-overwrite");
  }
  if (!title.empty()) zenity.push_back("--title=" + title);
  if (!initial.empty()) zenity.push_back("--filename=" + initial);
  for (const FileChooserFilter& f : filters) zenity.push_back("--file-filter=" + f.name + " | " + Joined(f.patterns));
  FileChooserResult r = Run(zenity, chosen);
  // A cancel is an answer too: going on to kdialog would show the user a second chooser.
  if (r != FILE_CHOOSER_MISSING) return r;

  std::vector<std::string> kdialog = {"kdialog"};
  if (!title.empty()) {
    kdialog.push_back("--title");
    kdialog.push_back(title);
  }
  kdialog.push_back(save ? "--getsavefilename" : "--getopenfilename");
  kdialog.push_back(initial.empty() ? "." : initial);
  std::string filterText;
  // kdialog takes the patterns first and one filter per line, as in "*.txt *.text|Text files",
  // where zenity was given "Text files | *.txt *.text".
  for (const FileChooserFilter& f : filters) filterText += (filterText.empty() ? "" : "\n") + Joined(f.patterns) + "|" + f.name;
  if (!filterText.empty()) kdialog.push_back(filterText);
  return Run(kdialog, chosen);
}

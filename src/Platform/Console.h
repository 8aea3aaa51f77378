#pragma once
// The two consoles: the debug console (start-up steps, traces, "not
// implemented" notes, logged messages) and the user console (user messages
// and errors). Both print to standard output; each can also append to a file
// ("-debugoutput" and "-output").
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

struct tagIConsole {
  virtual ~tagIConsole() = default;
  virtual void Output(const char* fmt, ...) __attribute__((format(printf, 2, 3))) = 0;
  virtual void Print(const char* text) = 0;
};

class TConsole : public tagIConsole {
 public:
  void Output(const char* fmt, ...) override __attribute__((format(printf, 2, 3)));
  void OutputV(const char* fmt, va_list args);
  void Print(const char* text) override;
  // Also append everything to this file (null or empty stops it).
  bool SetFile(const char* path);
  // Tests capture a console's text instead of reading stdout.
  void SetCapture(std::string* sink);
  void SetEchoToStdout(bool on) { m_echo = on; }

 private:
  std::mutex m_lock;
  FILE* m_file = nullptr;
  std::string* m_capture = nullptr;
  bool m_echo = true;
};

// Writes to stderr as well; used for the error stream.
class TErrStreamConsole : public TConsole {
 public:
  void Print(const char* text) override;
};

// Texts of at most CONSOLE_HOOK_MAX_TEXT bytes that either console prints are
// also handed to this hook (the remote debugger's output capture). None by
// default; null removes it.
constexpr size_t CONSOLE_HOOK_MAX_TEXT = 4096;
using ConsoleOutputHook = void (*)(const char* text);
void Console_SetOutputHook(ConsoleOutputHook hook);

extern TConsole dbg_csol;  // debug console
extern TConsole rel_csol;  // user console

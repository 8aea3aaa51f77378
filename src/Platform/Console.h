#pragma once
// The two consoles: the debug console (start-up steps, traces, "not
// implemented" notes, logged messages) and the user console (user messages
// and errors). Both print to standard output; each can also append to a file
// ("-debugoutput" and "-output").
#include <cstdarg>
#include <cstdint>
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

extern TConsole& dbg_csol;  // debug console
extern TConsole& rel_csol;  // user console

// A line that a network peer can cause as often as it likes (a connect, a
// reset, a bad packet, an unknown debugger command). The counts are the
// process's: a peer that reconnects gets no fresh lines. The first
// kFreeLines of each kind are written; after them at most one a second,
// followed by "(N more lines like it were left out)". The held counts of
// every kind are written by Console_ReportDroppedLines (the network's
// shutdown calls it), so no dropped line goes unmentioned.
class BoundedLine {
 public:
  static constexpr int kFreeLines = 10;
  static constexpr int64_t kInterval = 1000000;  // microseconds
  // The console it writes to; the label names the kind in the report.
  BoundedLine(TConsole* console, const char* label);
  BoundedLine(const BoundedLine&) = delete;
  BoundedLine& operator=(const BoundedLine&) = delete;
  ~BoundedLine();
  void Output(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Lines left out since the last one written.
  int64_t Held();

 private:
  friend void Console_ReportDroppedLines();
  friend void Console_ForgetBoundedLines();
  TConsole* m_console;
  const char* m_label;
  std::mutex m_lock;
  int64_t m_written = 0;
  int64_t m_held = 0;
  int64_t m_last = 0;  // when the last line was written
};
// Writes "(N lines like \"<label>\" were left out)" for each kind holding
// any, and starts their counts of held lines again.
void Console_ReportDroppedLines();
// Tests: the clock the bounded lines read (null: Timing_Time), and a fresh
// start of every count, as in a new process.
void Console_SetLineClock(int64_t (*clock)());
void Console_ForgetBoundedLines();


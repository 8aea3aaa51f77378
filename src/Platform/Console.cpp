/*
 * Sends printf-style text to standard output, an appended file, a capture string and one
 * process-wide hook. Output formats through OutputV and ends in the virtual Print, which writes
 * under the console's lock and calls the hook after releasing it. BoundedLine stands in front of a
 * console and thins out a repeating line by time, counting what it holds back. Its objects enter
 * themselves in a registry, through which the held counts are reported or set back for the whole
 * process.
 */
#include "Platform/Console.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "Platform/Timing.h"

namespace {
// The two consoles and the hook every text goes to live as long as the
// process: a reset leaves them.
struct Kept {
  TConsole debug;
  TConsole user;
  std::atomic<ConsoleOutputHook> outputHook{nullptr};
  std::atomic<int64_t (*)()> lineClock{nullptr};
};
Kept kept;
}  // namespace

TConsole& dbg_csol = kept.debug;
TConsole& rel_csol = kept.user;

void Console_SetOutputHook(ConsoleOutputHook hook) { kept.outputHook.store(hook); }

void TConsole::Output(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OutputV(fmt, args);
  va_end(args);
}

// The first pass both measures and formats: 1023 bytes still fit the small buffer with their
// terminator, while 1024 go to a heap buffer of 1025. Formatting uses up a va_list, so that pass
// works on a copy and args stays fresh for the second.
void TConsole::OutputV(const char* fmt, va_list args) {
  char small[1024];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    Print(small);
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), fmt, args);
  Print(big.data());
}

void TConsole::Print(const char* text) {
  if (!text) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_echo) {
      std::fputs(text, stdout);
      std::fflush(stdout);
    }
    if (m_file) {
      std::fputs(text, m_file);
      std::fflush(m_file);
    }
    if (m_capture) m_capture->append(text);
  }
  // Outside the lock: the hook may print in its turn.
  ConsoleOutputHook hook = kept.outputHook.load();
  // A longer text is withheld whole, not cut: 4096 bytes still pass, 4097 do not.
  if (hook && std::strlen(text) <= CONSOLE_HOOK_MAX_TEXT) hook(text);
}

void TErrStreamConsole::Print(const char* text) {
  if (!text) return;
  TConsole::Print(text);
  std::fputs(text, stderr);
}

bool TConsole::SetFile(const char* path) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The old file is closed before the new one is opened, so a failed open leaves the console with
  // no file.
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  if (!path || !*path) return true;
  m_file = std::fopen(path, "a");
  return m_file != nullptr;
}

void TConsole::SetCapture(std::string* sink) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_capture = sink;
}

namespace {

int64_t LineNow() {
  int64_t (*clock)() = kept.lineClock.load();
  return clock ? clock() : Timing_Time();
}

// Every bounded line of the process; never destroyed, so lines that are
// static objects may go at exit in any order.
struct LineRegistry {
  std::mutex lock;
  std::vector<BoundedLine*> lines;
};
LineRegistry& Registry() {
  static LineRegistry* registry = new LineRegistry;
  return *registry;
}

}  // namespace

// The label is kept as a pointer and read again by the report, so its text must outlive this
// object.
BoundedLine::BoundedLine(TConsole* console, const char* label) : m_console(console), m_label(label) {
  LineRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.lines.push_back(this);
}

BoundedLine::~BoundedLine() {
  LineRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.lines.erase(std::remove(r.lines.begin(), r.lines.end(), this), r.lines.end());
}

void BoundedLine::Output(const char* fmt, ...) {
  const int64_t now = LineNow();
  int64_t held = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // With the tenth line written at time 0, calls at 300000 and 900000 are held. The one at
    // 1000000 is written and followed by a count of 2, since held lines do not move m_last.
    if (m_written >= kFreeLines && now - m_last < kInterval) {
      ++m_held;
      return;
    }
    ++m_written;
    m_last = now;
    held = m_held;
    m_held = 0;
  }
  va_list args;
  va_start(args, fmt);
  m_console->OutputV(fmt, args);
  va_end(args);
  if (held > 0) m_console->Output("(%lld more lines like it were left out)\n", static_cast<long long>(held));
}

int64_t BoundedLine::Held() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_held;
}

void Console_ReportDroppedLines() {
  LineRegistry& r = Registry();
  // Kept through the output too: a destructor waits for this lock, so a listed line stays alive
  // while it is reported.
  std::lock_guard<std::mutex> guard(r.lock);
  for (BoundedLine* line : r.lines) {
    int64_t held = 0;
    {
      std::lock_guard<std::mutex> lineGuard(line->m_lock);
      held = line->m_held;
      line->m_held = 0;
    }
    if (held > 0)
      line->m_console->Output("(%lld lines like \"%s\" were left out)\n", static_cast<long long>(held), line->m_label);
  }
}

void Console_SetLineClock(int64_t (*clock)()) { kept.lineClock.store(clock); }

void Console_ForgetBoundedLines() {
  LineRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (BoundedLine* line : r.lines) {
    std::lock_guard<std::mutex> lineGuard(line->m_lock);
    line->m_written = line->m_held = line->m_last = 0;
  }
}

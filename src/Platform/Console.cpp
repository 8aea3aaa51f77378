#include "Platform/Console.h"

#include <atomic>
#include <cstring>
#include <vector>

TConsole dbg_csol;
TConsole rel_csol;

namespace {
std::atomic<ConsoleOutputHook> g_outputHook{nullptr};
}  // namespace

void Console_SetOutputHook(ConsoleOutputHook hook) { g_outputHook.store(hook); }

void TConsole::Output(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OutputV(fmt, args);
  va_end(args);
}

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
  ConsoleOutputHook hook = g_outputHook.load();
  if (hook && std::strlen(text) <= CONSOLE_HOOK_MAX_TEXT) hook(text);
}

void TErrStreamConsole::Print(const char* text) {
  if (!text) return;
  TConsole::Print(text);
  std::fputs(text, stderr);
}

bool TConsole::SetFile(const char* path) {
  std::lock_guard<std::mutex> guard(m_lock);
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

#include "IO/IO_DialogAnswers.h"

#include <cstdlib>
#include <cstring>
#include <deque>

#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

std::deque<std::string> g_answers;
bool g_loadedForRun = false;

void Split(const char* text, size_t size) {
  g_answers.clear();
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && text[i] != '\n') continue;
    size_t end = i;
    if (end > start && text[end - 1] == '\r') --end;
    // A final line end does not start one more (empty) answer.
    if (i < size || end > start) g_answers.emplace_back(text + start, end - start);
    start = i + 1;
  }
}

}  // namespace

bool DialogAnswers_Load(const char* path) {
  g_answers.clear();
  if (!path || !*path) return true;
  size_t size = 0;
  uint8_t* data = LoadSave_ReadPath(path, &size);
  if (!data) {
    rel_csol.Output("The dialog answers file \"%s\" cannot be read\n", path);
    return false;
  }
  Split(reinterpret_cast<const char*>(data), size);
  MemoryManager_Free(data);
  dbg_csol.Output("Dialog answers: %zu from \"%s\"\n", g_answers.size(), path);
  return true;
}

void DialogAnswers_SetText(const char* text) { Split(text ? text : "", text ? std::strlen(text) : 0); }

void DialogAnswers_Reset() {
  g_answers.clear();
  g_loadedForRun = false;
}

void DialogAnswers_LoadForRun(const char* commandLineFile) {
  if (g_loadedForRun) return;
  g_loadedForRun = true;
  const char* path = commandLineFile && *commandLineFile ? commandLineFile : std::getenv("VX_DIALOG_ANSWERS");
  DialogAnswers_Load(path);
}

bool DialogAnswers_Available() { return !g_answers.empty(); }

const char* DialogAnswers_Peek() { return g_answers.empty() ? nullptr : g_answers.front().c_str(); }

bool DialogAnswers_Take(const char* what, const char* prompt, const char* def, std::string* out) {
  if (g_answers.empty()) return false;
  *out = std::move(g_answers.front());
  g_answers.pop_front();
  std::string shown = def ? " (default \"" + std::string(def) + "\")" : "";
  dbg_csol.Output("Dialog answer for %s \"%s\"%s: \"%s\"\n", what ? what : "dialog", prompt ? prompt : "",
                  shown.c_str(), out->c_str());
  return true;
}

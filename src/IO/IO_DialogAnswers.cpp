/*
 * Keeps the scripted answers as a queue of lines and hands them out from the front. Loading from a
 * file or a text goes through Split, which replaces the whole queue. DialogAnswers_Peek and
 * DialogAnswers_NextDelay look at the front line and leave it; DialogAnswers_Take removes it and
 * strips its delay prefix.
 */
#include "IO/IO_DialogAnswers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// The answers read for the run serve every turn of it: a game's restart
// keeps them (DialogAnswers_Reset, for tests, forgets them).
struct Kept {
  std::deque<std::string> answers;
  bool loadedForRun = false;
};
Kept kept;

void Split(const char* text, size_t size) {
  kept.answers.clear();
  size_t start = 0;
  // Runs one past the last byte, so a final line without a line end is stored too. The lines yes,
  // empty, no give three answers, the middle one empty.
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && text[i] != '\n') continue;
    size_t end = i;
    if (end > start && text[end - 1] == '\r') --end;
    // A final line end does not start one more (empty) answer.
    if (i < size || end > start) kept.answers.emplace_back(text + start, end - start);
    start = i + 1;
  }
}

// The length of an "after N steps: " prefix (0: none) and N.
size_t DelayPrefix(const std::string& line, int* steps) {
  static const std::string kAfter = "after ";
  if (line.compare(0, kAfter.size(), kAfter) != 0) return 0;
  size_t i = kAfter.size();
  int n = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    // Capped at each digit, so n * 10 + 9 stays at or below 10000009 and cannot overflow.
    n = std::min(n * 10 + (line[i] - '0'), 1000000);
    ++i;
  }
  if (i == kAfter.size()) return 0;
  for (const char* unit : {" steps:", " step:"}) {
    const size_t len = std::strlen(unit);
    if (line.compare(i, len, unit) != 0) continue;
    i += len;
    // One space is skipped; more belong to the answer. In "after 12 steps: yes" the digits end at
    // 8, the unit at 15, and 16 is returned.
    if (i < line.size() && line[i] == ' ') ++i;
    *steps = n;
    return i;
  }
  return 0;
}

}  // namespace

bool DialogAnswers_Load(const char* path) {
  kept.answers.clear();
  if (!path || !*path) return true;
  size_t size = 0;
  uint8_t* data = LoadSave_ReadPath(path, &size);
  if (!data) {
    rel_csol.Output("The dialog answers file \"%s\" cannot be read\n", path);
    return false;
  }
  Split(reinterpret_cast<const char*>(data), size);
  MemoryManager_Free(data);
  dbg_csol.Output("Dialog answers: %zu from \"%s\"\n", kept.answers.size(), path);
  return true;
}

void DialogAnswers_SetText(const char* text) { Split(text ? text : "", text ? std::strlen(text) : 0); }

void DialogAnswers_Reset() {
  kept = {};
}

void DialogAnswers_LoadForRun(const char* commandLineFile) {
  if (kept.loadedForRun) return;
  // Set before the load, so a file that failed is not tried again at a restart.
  kept.loadedForRun = true;
  const char* path = commandLineFile && *commandLineFile ? commandLineFile : std::getenv("VX_DIALOG_ANSWERS");
  DialogAnswers_Load(path);
}

bool DialogAnswers_Available() { return !kept.answers.empty(); }

const char* DialogAnswers_Peek() { return kept.answers.empty() ? nullptr : kept.answers.front().c_str(); }

int DialogAnswers_NextDelay() {
  int steps = 0;
  return !kept.answers.empty() && DelayPrefix(kept.answers.front(), &steps) ? steps : 0;
}

bool DialogAnswers_Take(const char* what, const char* prompt, const char* def, std::string* out) {
  if (kept.answers.empty()) return false;
  *out = std::move(kept.answers.front());
  kept.answers.pop_front();
  int steps = 0;
  // The count is dropped here, so a caller that needs it asks DialogAnswers_NextDelay first.
  out->erase(0, DelayPrefix(*out, &steps));
  std::string shown = def ? " (default \"" + std::string(def) + "\")" : "";
  dbg_csol.Output("Dialog answer for %s \"%s\"%s: \"%s\"\n", what ? what : "dialog", prompt ? prompt : "",
                  shown.c_str(), out->c_str());
  return true;
}

// Input scripts to recordings: each step's actions are fed to the runner's
// own input state the way the window feeds it, then the step's snapshot is
// recorded, so a replayed script is exactly what a player's input would be.
#include "InputScript/InputScript.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "Code/Code_Constant.h"
#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "Platform/Platform_Window.h"

namespace vxinput {
namespace {

enum class Op { KeyDown, KeyUp, KeyTap, Type, SetText, Clear, Move, MouseDown, MouseUp, Click, WheelUp, WheelDown };

struct Action {
  Op op = Op::Clear;
  int a = 0, b = 0;
  std::string text;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Number(const std::string& word, int* out) {
  if (word.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (*end || v < -1000000 || v > 1000000) return false;
  *out = static_cast<int>(v);
  return true;
}

// A key: a number 0..255, a single letter or digit, or a vk_ constant with
// or without its prefix.
bool KeyCode(const std::string& word, int* out) {
  if (Number(word, out)) return *out >= 0 && *out <= 255;
  if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
    *out = std::toupper(static_cast<unsigned char>(word[0]));
    return true;
  }
  std::string name = Lower(word);
  if (name.rfind("vk_", 0) != 0) name = "vk_" + name;
  double value = 0;
  if (!Code_Constant_Find(name.c_str(), &value) || value < 0 || value > 255) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ButtonCode(const std::string& word, int* out) {
  const std::string w = Lower(word);
  if (w == "left" || w == "1") *out = 1;
  else if (w == "right" || w == "2") *out = 2;
  else if (w == "middle" || w == "3") *out = 3;
  else return false;
  return true;
}

// The quoted text at the rest of a line: "..." with \" \\ \n \t.
bool Quoted(const std::string& rest, std::string* out) {
  size_t i = rest.find_first_not_of(" \t");
  if (i == std::string::npos || rest[i] != '"') return false;
  out->clear();
  for (++i; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '"') return rest.find_first_not_of(" \t", i + 1) == std::string::npos;
    if (c == '\\' && i + 1 < rest.size()) {
      c = rest[++i];
      if (c == 'n') c = '\n';
      else if (c == 't') c = '\t';
    }
    out->push_back(c);
  }
  return false;
}

// Removes a comment: '#' outside double quotes.
std::string StripComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && quoted) ++i;
    else if (line[i] == '"') quoted = !quoted;
    else if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

bool Parse(const std::string& script, std::vector<std::vector<Action>>* steps, std::string* error) {
  std::istringstream in(script);
  std::string line;
  int lineNo = 0, current = -1;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    line = StripComment(line);
    std::istringstream words(line);
    std::string w0, w1, w2, w3;
    if (!(words >> w0)) continue;
    w0 = Lower(w0);
    if (w0 == "step") {
      int n = 0;
      if (!(words >> w1) || !Number(w1, &n) || n < 0 || n > 10000000) return fail("a step number is expected");
      if (n < current) return fail("steps must not go backwards");
      current = n;
      if (static_cast<int>(steps->size()) < n + 1) steps->resize(size_t(n) + 1);
      continue;
    }
    if (current < 0) return fail("an action before the first \"step\" line");
    Action a;
    if (w0 == "key") {
      words >> w1 >> w2;
      w1 = Lower(w1);
      if (w1 == "down") a.op = Op::KeyDown;
      else if (w1 == "up") a.op = Op::KeyUp;
      else if (w1 == "tap") a.op = Op::KeyTap;
      else return fail("\"key down\", \"key up\" or \"key tap\" is expected");
      if (!KeyCode(w2, &a.a)) return fail("unknown key \"" + w2 + "\"");
    } else if (w0 == "type" || (w0 == "set" && (words >> w1) && Lower(w1) == "text")) {
      a.op = w0 == "type" ? Op::Type : Op::SetText;
      std::string rest;
      std::getline(words, rest);
      if (!Quoted(rest, &a.text)) return fail("a text in double quotes is expected");
    } else if (w0 == "clear") {
      a.op = Op::Clear;
    } else if (w0 == "mouse") {
      words >> w1;
      w1 = Lower(w1);
      if (w1 == "move") {
        a.op = Op::Move;
        if (!(words >> w2 >> w3) || !Number(w2, &a.a) || !Number(w3, &a.b)) return fail("\"mouse move X Y\" is expected");
      } else {
        if (w1 == "down") a.op = Op::MouseDown;
        else if (w1 == "up") a.op = Op::MouseUp;
        else if (w1 == "click") a.op = Op::Click;
        else return fail("\"mouse move\", \"down\", \"up\" or \"click\" is expected");
        if (!(words >> w2) || !ButtonCode(w2, &a.a)) return fail("a button left, right or middle is expected");
      }
    } else if (w0 == "wheel") {
      words >> w1;
      w1 = Lower(w1);
      if (w1 == "up") a.op = Op::WheelUp;
      else if (w1 == "down") a.op = Op::WheelDown;
      else return fail("\"wheel up\" or \"wheel down\" is expected");
    } else {
      return fail("unknown action \"" + w0 + "\"");
    }
    if (a.op != Op::Type && a.op != Op::SetText && (words >> w3)) return fail("unexpected \"" + w3 + "\"");
    (*steps)[size_t(current)].push_back(a);
  }
  if (steps->empty()) return fail("the script has no steps");
  return true;
}

void Perform(const Action& a) {
  switch (a.op) {
    case Op::KeyDown: IO_InjectKey(a.a, true); break;
    case Op::KeyUp: IO_InjectKey(a.a, false); break;
    case Op::KeyTap:
      IO_InjectKey(a.a, true);
      IO_InjectKey(a.a, false);
      break;
    case Op::Type: IO_InjectText(a.text.c_str()); break;
    case Op::SetText: IO_SetKeyboardString(a.text.c_str()); break;
    case Op::Clear: IO_Clear(); break;
    case Op::Move: IO_InjectMouseMove(a.a, a.b); break;
    case Op::MouseDown: IO_InjectMouseButton(a.a, true); break;
    case Op::MouseUp: IO_InjectMouseButton(a.a, false); break;
    case Op::Click:
      IO_InjectMouseButton(a.a, true);
      IO_InjectMouseButton(a.a, false);
      break;
    case Op::WheelUp: IO_InjectWheel(1); break;
    case Op::WheelDown: IO_InjectWheel(-1); break;
  }
}

}  // namespace

bool InputScript_Write(const std::string& script, const std::string& path, std::string* error) {
  std::vector<std::vector<Action>> steps;
  if (!Parse(script, &steps, error)) return false;
  const WindowInputHooks saved = Window_InputHooks;
  IO_ResetInputState();
  IO_InstallHooks();
  const char* why = nullptr;
  if (!IO_StartRecording(path.c_str(), &why)) {
    Window_InputHooks = saved;
    *error = path + ": " + (why ? why : "cannot be written");
    return false;
  }
  for (const std::vector<Action>& step : steps) {
    for (const Action& a : step) Perform(a);
    IO_StartFrame();
  }
  const bool written = IO_Recording();  // a failed write stops the recording
  IO_StopRecording();
  IO_ResetInputState();
  Window_InputHooks = saved;
  if (!written) *error = path + ": cannot be written";
  return written;
}

}  // namespace vxinput

// Input scripts to recordings: each step's actions are fed to the runner's
// own input state the way the window feeds it, then the step's snapshot is
// recorded, so a replayed script is exactly what a player's input would be.
#include "InputScript/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "Base/Base_UTF8.h"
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

// The key a US keyboard types a character with, and whether Shift is
// needed; 0 for a character no key types (it comes as text alone, as an
// input method commits it).
struct TypedKey {
  int key = 0;
  bool shift = false;
};
TypedKey KeyForCharacter(uint32_t c) {
  if (c >= 'a' && c <= 'z') return {int(c - 'a' + 'A'), false};
  if (c >= 'A' && c <= 'Z') return {int(c), true};
  if (c >= '0' && c <= '9') return {int(c), false};
  if (c == ' ') return {32, false};
  if (c == '\n' || c == '\r') return {13, false};
  if (c == '\t') return {9, false};
  // Shifted digits, then the punctuation keys with their shifted characters.
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  for (int d = 0; d < 10; ++d)
    if (c == uint32_t(kShiftedDigits[d])) return {'0' + d, true};
  static const struct { char plain, shifted; int key; } kPunctuation[] = {
      {';', ':', 186}, {'=', '+', 187}, {',', '<', 188}, {'-', '_', 189}, {'.', '>', 190}, {'/', '?', 191},
      {'`', '~', 192}, {'[', '{', 219}, {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222}};
  for (const auto& p : kPunctuation) {
    if (c == uint32_t(static_cast<unsigned char>(p.plain))) return {p.key, false};
    if (c == uint32_t(static_cast<unsigned char>(p.shifted))) return {p.key, true};
  }
  return {};
}

constexpr int kShift = 16;

// The keyboard a script plays on. A tapped or typed key is held over its
// step's snapshot and let go before the next step's actions, as a player's
// tap lasts at least a frame: the step sees it pressed, held and as
// keyboard_key, the next step sees it released.
class Keyboard {
 public:
  // Before a step's actions: the taps of the step before end.
  void LetGo() {
    for (int k : m_tapped) Up(k);
    m_tapped.clear();
    if (m_autoShift) Up(kShift);
    m_autoShift = false;
  }
  void Perform(const Action& a) {
    switch (a.op) {
      case Op::KeyDown:
        Untap(a.a);
        Down(a.a);
        break;
      case Op::KeyUp:
        Untap(a.a);
        Up(a.a);
        break;
      case Op::KeyTap: Tap(a.a); break;
      case Op::Type: Type(a.text); break;
      case Op::SetText: IO_SetKeyboardString(a.text.c_str()); break;
      case Op::Clear:
        IO_Clear();
        m_down.clear();
        m_tapped.clear();
        m_autoShift = false;
        break;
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

 private:
  bool IsDown(int k) const { return std::find(m_down.begin(), m_down.end(), k) != m_down.end(); }
  void Down(int k) {
    IO_InjectKey(k, true);
    if (!IsDown(k)) m_down.push_back(k);
  }
  void Up(int k) {
    IO_InjectKey(k, false);
    m_down.erase(std::remove(m_down.begin(), m_down.end(), k), m_down.end());
  }
  // A tapped key that the script now holds or lets go itself is no longer
  // let go for it.
  void Untap(int k) {
    m_tapped.erase(std::remove(m_tapped.begin(), m_tapped.end(), k), m_tapped.end());
    if (k == kShift) m_autoShift = false;
  }
  // A key already down goes up first, so the tap is a new press.
  void Tap(int k) {
    if (IsDown(k)) Up(k);
    Untap(k);
    Down(k);
    m_tapped.push_back(k);
  }
  // Each character as its key gives it: the key of the character before is
  // let go, Shift goes down or up as the character needs (unless the script
  // holds it), the key goes down and the text arrives, as the window gets a
  // key and then its text. A character without a key is text alone and
  // leaves the keys as they are.
  void Type(const std::string& text) {
    const char* at = text.c_str();
    while (*at) {
      const char* from = at;
      const uint32_t c = UTF8_Decode(&at);
      if (c == 0) break;
      const TypedKey key = KeyForCharacter(c);
      if (key.key == 0) {
        IO_InjectText(std::string(from, at).c_str());
        continue;
      }
      for (int k : m_tapped) Up(k);
      m_tapped.clear();
      if (key.shift && !IsDown(kShift)) {
        Down(kShift);
        m_autoShift = true;
      } else if (!key.shift && m_autoShift) {
        Up(kShift);
        m_autoShift = false;
      }
      Tap(key.key);
      // Enter and Tab send their character with the key; text input carries
      // no control characters.
      if (c >= 32) IO_InjectText(std::string(from, at).c_str());
    }
  }

  std::vector<int> m_down;    // keys the script has put down and not let go
  std::vector<int> m_tapped;  // keys to let go before the next step
  bool m_autoShift = false;   // Shift put down by typing, not by the script
};

}  // namespace

bool InputScript_Write(const std::string& script, const std::string& path, std::string* error) {
  std::vector<std::vector<Action>> steps;
  if (!Parse(script, &steps, error)) return false;
  const WindowInputHooks saved = Window_InputHooks;
  IO_ResetInputState();
  IO_InstallHooks();
  const char* why = nullptr;
  if (!IO_StartRecording(path.c_str(), &why)) {
    Window_SetInputHooks(saved);
    *error = path + ": " + (why ? why : "cannot be written");
    return false;
  }
  Keyboard keyboard;
  for (const std::vector<Action>& step : steps) {
    keyboard.LetGo();
    for (const Action& a : step) keyboard.Perform(a);
    IO_StartFrame();
  }
  const bool written = IO_Recording();  // a failed write stops the recording
  IO_StopRecording();
  IO_ResetInputState();
  Window_SetInputHooks(saved);
  if (!written) *error = path + ": cannot be written";
  return written;
}

}  // namespace vxinput

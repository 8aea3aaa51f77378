// The live and step copies of the keyboard and mouse, what the window writes
// into the live copy, the snapshot that makes the step copy, and the
// accessors of the built-ins and passes.
#include "IO/IO_InputState.h"

#include <cstring>

#include "Base/Base_UTF8.h"
#include "IO/IO_InputInternal.h"
#include "Platform/Platform_Window.h"

AreaState<InputRecord, "IO"> IO_Input;

namespace {

// These references write straight into the shared record, so the window calls change the live half
// at once while the accessors mostly read the step half. A write to the step half alone lasts only
// until IO_TakeSnapshot overwrites that field.
InputLive& IO_Live = VX_OWN(IO_Input).live;
InputStep& IO_Step = VX_OWN(IO_Input).step;
// IO_OnChar appends at this index, so code that replaces the typed text has to set the counter
// along with both strings, as IO_SetKeyboardString and IO_ClearAll do.
int32_t& IO_StringLength = VX_OWN(IO_Input).stringLength;

struct State {
  // All zeros here would turn every key into key 0, so the table may be read or changed only after
  // EnsureKeyMap has filled it.
  int32_t keyMap[IO_KEY_COUNT] = {};
  bool keyMapReady = false;
  // UTF-8 of the step string: up to 3 bytes a unit, plus the terminator.
  char utf8[IO_STRING_MAX * 3 + 4] = {};
};
State s;
// The live key and button downs so far count on through a restart.
struct Kept {
  // Unsigned, so the counts wrap to 0. They tell a waiting caller that something arrived, and
  // auto-repeats and repeated button-downs count too.
  uint32_t keyDowns = 0, buttonDowns = 0;
};
Kept kept;

// High halves of a surrogate pair are D800..DBFF and low halves DC00..DFFF. The order in the text
// is high first, then low.
bool IsHigh(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Fills the identity map once. Later calls return at once, so entries changed by IO_SetKeyMap
// survive until IO_ResetKeyMap drops the flag.
void EnsureKeyMap() {
  if (s.keyMapReady) return;
  for (int i = 0; i < IO_KEY_COUNT; ++i) s.keyMap[i] = i;
  s.keyMapReady = true;
}

bool AnySet(const uint8_t* flags, int count) {
  for (int i = 0; i < count; ++i)
    if (flags[i]) return true;
  return false;
}

// A value outside the enum falls to the down flags, so the returned pointer is never null.
const uint8_t* StepKeys(KeyFlag which) {
  switch (which) {
    case KEY_PRESSED: return IO_Step.keyPressed;
    case KEY_RELEASED: return IO_Step.keyReleased;
    default: return IO_Step.keyDown;
  }
}
const uint8_t* StepMouse(KeyFlag which) {
  switch (which) {
    case KEY_PRESSED: return IO_Step.mousePressed;
    case KEY_RELEASED: return IO_Step.mouseReleased;
    default: return IO_Step.mouseDown;
  }
}

void CopyStringToLive() { std::memcpy(IO_Live.string, IO_Step.string, sizeof IO_Live.string); }

}  // namespace

// ---- Window side ---------------------------------------------------------------------------

void IO_OnKeyDown(int32_t code, bool repeat) {
  // Mapping comes first and the range check second: IO_SetKeyMap stores its value unchecked, so a
  // key mapped to, say, -1 is dropped here and changes neither the flags nor the count.
  const int32_t k = IO_MapKey(code);
  if (!IO_ValidKey(k)) return;
  ++kept.keyDowns;
  IO_Live.previousKey = IO_Live.currentKey;
  IO_Live.lastKey = k;
  IO_Live.currentKey = k;
  // The edge is set only on a change from up to down. The repeat test also covers a key that
  // IO_ClearKey emptied while it was held: its next auto-repeat marks it down again but not
  // pressed.
  if (IO_Live.keyDown[k] != 1 && !repeat) IO_Live.keyPressed[k] = 1;
  IO_Live.keyDown[k] = 1;
}

void IO_OnKeyUp(int32_t code) {
  const int32_t k = IO_MapKey(code);
  if (!IO_ValidKey(k)) return;
  if (k == IO_Live.currentKey) {
    const int32_t prev = IO_Live.previousKey;
    // Falls back to the earlier key if that is still held. Press 65, then 66: releasing 66 makes
    // 65 current again, while releasing 65 first leaves 66 current. An auto-repeat stores the key
    // as its own predecessor, which the prev != k test turns into 0.
    IO_Live.currentKey = (IO_ValidKey(prev) && prev != k && IO_Live.keyDown[prev] == 1) ? prev : 0;
  }
  IO_Live.keyDown[k] = 0;
  IO_Live.keyReleased[k] = 1;
}

void IO_OnChar(uint32_t unit) {
  const uint16_t c = static_cast<uint16_t>(unit);
  IO_Live.lastChar = c;
  int32_t& n = IO_StringLength;
  // At most 1022 units pass this test, so the append below ends at 1023 with its terminator inside
  // the array. If the high half of a pair was the last unit to fit, it is the one unit kept, and
  // the low half arriving now still joins it.
  if (n >= IO_STRING_MAX - 1) {
    // Full: keep only the last character (both halves of a pair).
    const int keep = (n >= 2 && IsLow(IO_Live.string[n - 1]) && IsHigh(IO_Live.string[n - 2])) ? 2 : 1;
    // The tail has to move to the front before the memset, which wipes everything behind it,
    // including the place it came from.
    std::memmove(IO_Live.string, IO_Live.string + n - keep, keep * sizeof(uint16_t));
    std::memset(IO_Live.string + keep, 0, (IO_STRING_UNITS - keep) * sizeof(uint16_t));
    n = keep;
  }
  if (c == 8 && n > 0) {
    // A backspace takes a whole character, never half of a pair.
    n -= (n >= 2 && IsLow(IO_Live.string[n - 1]) && IsHigh(IO_Live.string[n - 2])) ? 2 : 1;
    IO_Live.string[n] = 0;
    return;
  }
  // Control codes leave the length as it is, and so does a backspace on an empty string, which
  // falls through to here. The code is still kept in lastChar.
  if (c < 32) {
    IO_Live.string[n] = 0;
    return;
  }
  IO_Live.string[n] = c;
  ++n;
  IO_Live.string[n] = 0;
}

void IO_OnMouseMove(int32_t x, int32_t y) {
  IO_Live.x = x;
  IO_Live.y = y;
}

void IO_OnMouseDown(int32_t b, int32_t x, int32_t y) {
  if (!IO_ValidButton(b)) return;
  ++kept.buttonDowns;
  IO_Live.lastButton = b;
  IO_Live.currentButton = b;
  // A second down without an up between sets no new pressed edge, though it still updates the last
  // and current button.
  if (!IO_Live.mouseDown[b - 1]) IO_Live.mousePressed[b - 1] = 1;
  IO_Live.mouseDown[b - 1] = 1;
  // INT32_MIN has only bit 31 set, the held mark of a pointer record. Only the left button drives
  // pointer 0.
  if (b == 1) IO_Live.pointers[0] = PointerRecord{INT32_MIN, x, y};
}

void IO_OnMouseUp(int32_t b, int32_t x, int32_t y) {
  if (!IO_ValidButton(b)) return;
  // Unlike a key-up, this restores no earlier button: the current button is 0 after any valid
  // release, and buttons still held show only in mouseDown.
  IO_Live.currentButton = 0;
  // The pressed flag stays: a click within one step is seen pressed and
  // released, as a key tap is.
  IO_Live.mouseDown[b - 1] = 0;
  IO_Live.mouseReleased[b - 1] = 1;
  if (b == 1) IO_Live.pointers[0] = PointerRecord{0, x, y};
}

uint32_t IO_LiveKeyDownCount() { return kept.keyDowns; }
uint32_t IO_LiveButtonDownCount() { return kept.buttonDowns; }

void IO_OnWheelUp() { IO_Live.wheelUp = 1; }
void IO_OnWheelDown() { IO_Live.wheelDown = 1; }

// ---- Snapshot --------------------------------------------------------------------------------

void IO_ClearStepFlags() {
  // The snapshot only adds pressed and released flags to the step copy, so without this clearing
  // an edge would stay set in all later steps. Down flags are states, not edges, and are left
  // alone.
  std::memset(IO_Step.keyPressed, 0, sizeof IO_Step.keyPressed);
  std::memset(IO_Step.keyReleased, 0, sizeof IO_Step.keyReleased);
  std::memset(IO_Step.wheelUp, 0, sizeof IO_Step.wheelUp);
  std::memset(IO_Step.wheelDown, 0, sizeof IO_Step.wheelDown);
  std::memset(IO_Step.mousePressed, 0, sizeof IO_Step.mousePressed);
  std::memset(IO_Step.mouseReleased, 0, sizeof IO_Step.mouseReleased);
}

namespace {
// Live takes what the step holds (the end of playback).
void LiveFromStep() {
  // The length needs no copying, since one counter serves both strings. The keyDown and mouseDown
  // arrays are left out so that live keeps what is physically held.
  std::memcpy(IO_Live.string, IO_Step.string, sizeof IO_Live.string);
  IO_Live.lastKey = IO_Step.lastKey;
  IO_Live.lastChar = IO_Step.lastChar;
  IO_Live.currentKey = IO_Step.currentKey;
  IO_Live.currentButton = IO_Step.currentButton[0];
  IO_Live.lastButton = IO_Step.lastButton[0];
}
}  // namespace

void IO_TakeSnapshot() {
  Window_GetCursorPosition(&IO_Step.cursorX, &IO_Step.cursorY);
  IO_Step.deviceY[0] = IO_Step.recordedY = IO_Live.y;
  IO_Step.deviceX[0] = IO_Step.recordedX = IO_Live.x;
  IO_Step.lastChar = IO_Live.lastChar;
  std::memcpy(IO_Step.string, IO_Live.string, sizeof IO_Step.string);
  IO_Step.currentKey = IO_Live.currentKey;
  std::memcpy(IO_Step.keyDown, IO_Live.keyDown, sizeof IO_Step.keyDown);
  IO_Step.lastKey = IO_Live.lastKey;
  // Edges are merged in, not copied, so one already set in the step since the last clearing
  // survives a second snapshot within the same step.
  for (int k = 0; k < IO_KEY_COUNT; ++k) {
    if (IO_Live.keyPressed[k] == 1) IO_Step.keyPressed[k] = 1;
    if (IO_Live.keyReleased[k] == 1) IO_Step.keyReleased[k] = 1;
  }
  IO_Step.currentButton[0] = IO_Live.currentButton;
  IO_Step.lastButton[0] = IO_Live.lastButton;
  // The size is that of the live array, 3 bytes, which fills just the slots of device 0. The step
  // array holds 30, and devices 1 to 9 keep their values.
  std::memcpy(IO_Step.mouseDown, IO_Live.mouseDown, sizeof IO_Live.mouseDown);
  IO_Step.wheelUp[0] = IO_Live.wheelUp;
  IO_Step.wheelDown[0] = IO_Live.wheelDown;
  for (int b = 0; b < IO_BUTTON_COUNT; ++b) {
    if (IO_Live.mousePressed[b] == 1) IO_Step.mousePressed[b] = 1;
    if (IO_Live.mouseReleased[b] == 1) IO_Step.mouseReleased[b] = 1;
  }
  // The live edges are used up here, so a press shows in one snapshot only. This has to follow the
  // merging above, or presses would be lost. Down flags stay until the release arrives.
  std::memset(IO_Live.keyPressed, 0, sizeof IO_Live.keyPressed);
  std::memset(IO_Live.keyReleased, 0, sizeof IO_Live.keyReleased);
  IO_Live.wheelUp = IO_Live.wheelDown = 0;
  std::memset(IO_Live.mousePressed, 0, sizeof IO_Live.mousePressed);
  std::memset(IO_Live.mouseReleased, 0, sizeof IO_Live.mouseReleased);
}

void IO_ResumeLive() {
  // Flags gathered while the recording played are stale; keys and buttons
  // really held stay down in the live copy.
  LiveFromStep();
  std::memset(IO_Live.keyPressed, 0, sizeof IO_Live.keyPressed);
  std::memset(IO_Live.keyReleased, 0, sizeof IO_Live.keyReleased);
  IO_Live.wheelUp = IO_Live.wheelDown = 0;
  std::memset(IO_Live.mousePressed, 0, sizeof IO_Live.mousePressed);
  std::memset(IO_Live.mouseReleased, 0, sizeof IO_Live.mouseReleased);
  // The current key came from the recording, so it counts only if the key is also held now: a
  // recording that ends with 37 held gives 0 when 37 is up in the live copy.
  IO_Live.currentKey = IO_ValidKey(IO_Live.currentKey) && IO_Live.keyDown[IO_Live.currentKey] ? IO_Live.currentKey : 0;
  IO_Live.previousKey = 0;
}

// ---- Keys ----------------------------------------------------------------------------------------

int32_t IO_GetCurrentKey() { return IO_Step.currentKey; }
void IO_SetCurrentKey(int32_t key) {
  if (IO_ValidKey(key)) IO_Step.currentKey = key;
}
int32_t IO_GetLastKey() { return IO_Step.lastKey; }
void IO_SetLastKey(int32_t key) {
  // The step's current key is not touched and reads as before until the next snapshot brings the
  // live 0.
  IO_Step.lastKey = IO_Live.lastKey = key;
  IO_Live.currentKey = 0;
}
int32_t IO_GetLastChar() {
  const uint16_t c = IO_Step.lastChar;
  // A unit outside the surrogate range is a whole character and needs no look at the text.
  if (!IsHigh(c) && !IsLow(c)) return c;
  // The second half of a pair just typed: the whole character, as the end
  // of the text holds it.
  int32_t n = 0;
  while (n < IO_STRING_MAX && IO_Step.string[n]) ++n;
  // The text must end in this same low half with a high half before it. D83D DE00 gives 0x10000 +
  // (0x3D << 10) + 0x200 = 0x1F600. A lone half, or text changed since, gives U+FFFD.
  if (IsLow(c) && n >= 2 && IO_Step.string[n - 1] == c && IsHigh(IO_Step.string[n - 2]))
    return 0x10000 + ((IO_Step.string[n - 2] - 0xD800) << 10) + (c - 0xDC00);
  return 0xFFFD;
}
void IO_SetLastChar(int32_t code) { IO_Step.lastChar = IO_Live.lastChar = static_cast<uint16_t>(code); }

const char* IO_GetKeyboardString() {
  char* at = s.utf8;
  // Reads up to the first zero unit. A joined pair takes 4 bytes for 2 units and a replaced half 3
  // for one, both within the 3 bytes a unit that the buffer allows.
  for (int i = 0; i < IO_STRING_MAX && IO_Step.string[i]; ++i) {
    uint32_t u = IO_Step.string[i];
    if (IsHigh(static_cast<uint16_t>(u)) && i + 1 < IO_STRING_MAX && IsLow(IO_Step.string[i + 1])) {
      u = 0x10000 + ((u - 0xD800) << 10) + (IO_Step.string[i + 1] - 0xDC00u);
      ++i;
    } else if (IsHigh(static_cast<uint16_t>(u)) || IsLow(static_cast<uint16_t>(u))) {
      u = 0xFFFD;  // half a pair is no character
    }
    UTF8_Encode(&at, u);
  }
  *at = 0;
  return s.utf8;
}

void IO_SetKeyboardString(const char* text) {
  // Clearing the whole array first also supplies the terminator, since the loop below writes only
  // characters.
  std::memset(IO_Step.string, 0, sizeof IO_Step.string);
  int32_t n = 0;
  const char* at = text ? text : "";
  while (*at) {
    uint32_t c = UTF8_Decode(&at);
    if (c == 0) break;
    if (c >= 0x10000) {
      // A pair that does not fit is dropped whole: with 1023 units stored, one more unit would fit
      // but two would not, so the text ends there and never on half a pair.
      if (n + 2 > IO_STRING_MAX) break;
      c -= 0x10000;
      // The reverse of the joining: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
      // D83D and lower ten bits 0x200 give DE00.
      IO_Step.string[n++] = static_cast<uint16_t>(0xD800 + (c >> 10));
      IO_Step.string[n++] = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
    } else {
      if (n + 1 > IO_STRING_MAX) break;
      IO_Step.string[n++] = static_cast<uint16_t>(c);
    }
  }
  // Counter and live string change together, so the next typed character goes right behind this
  // text.
  IO_StringLength = n;
  CopyStringToLive();
}

bool IO_KeyDown(int32_t key) { return IO_ValidKey(key) && IO_Step.keyDown[key]; }
bool IO_KeyPressed(int32_t key) { return IO_ValidKey(key) && IO_Step.keyPressed[key]; }
bool IO_KeyReleased(int32_t key) { return IO_ValidKey(key) && IO_Step.keyReleased[key]; }

bool IO_KeyCheck(KeyFlag which, int32_t key) {
  const uint8_t* flags = StepKeys(which);
  // 0 and 1 are questions here, not key codes, so the flags of those two codes can be read singly
  // only through IO_KeyDown and its siblings.
  if (key == 0) return !AnySet(flags, IO_KEY_COUNT);
  if (key == 1) return AnySet(flags, IO_KEY_COUNT);
  return IO_ValidKey(key) && flags[key] != 0;
}

void IO_ClearKey(int32_t key) {
  if (!IO_ValidKey(key)) return;
  IO_Step.keyDown[key] = IO_Step.keyPressed[key] = IO_Step.keyReleased[key] = 0;
  // The live copy has to be cleared too, or the next snapshot would bring a held key straight
  // back.
  IO_Live.keyDown[key] = IO_Live.keyPressed[key] = IO_Live.keyReleased[key] = 0;
}

void IO_ClearKeys() {
  IO_Step.lastKey = IO_Step.currentKey = IO_Live.lastKey = IO_Live.currentKey = IO_Live.previousKey = 0;
  IO_Step.lastChar = IO_Live.lastChar = 0;
  std::memset(IO_Step.keyDown, 0, sizeof IO_Step.keyDown);
  std::memset(IO_Step.keyPressed, 0, sizeof IO_Step.keyPressed);
  std::memset(IO_Step.keyReleased, 0, sizeof IO_Step.keyReleased);
  std::memset(IO_Live.keyDown, 0, sizeof IO_Live.keyDown);
  std::memset(IO_Live.keyPressed, 0, sizeof IO_Live.keyPressed);
  std::memset(IO_Live.keyReleased, 0, sizeof IO_Live.keyReleased);
}

// ---- Mouse ---------------------------------------------------------------------------------------

int32_t IO_GetMouseButton(int32_t d) { return IO_ValidDevice(d) ? IO_Step.currentButton[d] : 0; }
void IO_SetMouseButton(int32_t b, int32_t d) {
  // Button 0 is refused, so this cannot set the device back to no button.
  if (IO_ValidDevice(d) && IO_ValidButton(b)) IO_Step.currentButton[d] = b;
}
int32_t IO_GetLastButton(int32_t d) { return IO_ValidDevice(d) ? IO_Step.lastButton[d] : 0; }
void IO_ForgetLastButton(int32_t d) {
  if (IO_ValidDevice(d)) IO_Step.lastButton[d] = 0;
}
void IO_SetLastButton(int32_t b, int32_t d) {
  if (IO_ValidDevice(d) && IO_ValidButton(b)) IO_Step.lastButton[d] = b;
}

bool IO_MouseButtonDown(int32_t b, int32_t d) {
  return IO_ValidButton(b) && IO_ValidDevice(d) && IO_Step.mouseDown[IO_MouseSlot(b, d)];
}
bool IO_MouseButtonPressed(int32_t b, int32_t d) {
  return IO_ValidButton(b) && IO_ValidDevice(d) && IO_Step.mousePressed[IO_MouseSlot(b, d)];
}
bool IO_MouseButtonReleased(int32_t b, int32_t d) {
  return IO_ValidButton(b) && IO_ValidDevice(d) && IO_Step.mouseReleased[IO_MouseSlot(b, d)];
}

bool IO_MouseCheck(KeyFlag which, int32_t button, int32_t device) {
  if (!IO_ValidDevice(device)) return false;
  // Moves to the device's own group of three, so the tests below never see another device: device
  // 2 starts at slot 6, and its button 3 is at 8.
  const uint8_t* flags = StepMouse(which) + IO_MouseSlot(1, device);
  if (button == -1) return AnySet(flags, IO_BUTTON_COUNT);
  if (button == 0) return !AnySet(flags, IO_BUTTON_COUNT);
  return IO_ValidButton(button) && flags[button - 1] != 0;
}

bool IO_MouseWheelUp(int32_t d) { return IO_ValidDevice(d) && IO_Step.wheelUp[d]; }
bool IO_MouseWheelDown(int32_t d) { return IO_ValidDevice(d) && IO_Step.wheelDown[d]; }

void IO_ClearMouseButton(int32_t b, int32_t d) {
  if (!IO_ValidButton(b) || !IO_ValidDevice(d)) return;
  // This local s hides the file's State object of the same name.
  const int s = IO_MouseSlot(b, d);
  IO_Step.mouseDown[s] = IO_Step.mousePressed[s] = IO_Step.mouseReleased[s] = 0;
  if (d == 0) IO_Live.mouseDown[b - 1] = IO_Live.mousePressed[b - 1] = IO_Live.mouseReleased[b - 1] = 0;
}

int32_t IO_DeviceX(int32_t d) { return IO_ValidDevice(d) ? IO_Step.deviceX[d] : 0; }
int32_t IO_DeviceY(int32_t d) { return IO_ValidDevice(d) ? IO_Step.deviceY[d] : 0; }

// ---- Key map ---------------------------------------------------------------------------------------

int32_t IO_MapKey(int32_t key) {
  if (!IO_ValidKey(key)) return key;
  EnsureKeyMap();
  return s.keyMap[key];
}
void IO_SetKeyMap(int32_t key, int32_t value) {
  if (!IO_ValidKey(key)) return;
  EnsureKeyMap();
  s.keyMap[key] = value;
}
void IO_ResetKeyMap() {
  // Dropping the flag makes EnsureKeyMap write the identity again over any changed entries.
  s.keyMapReady = false;
  EnsureKeyMap();
}

// ---- Whole state ------------------------------------------------------------------------------------

void IO_ClearAll() {
  std::memset(IO_Step.string, 0, sizeof IO_Step.string);
  CopyStringToLive();
  IO_StringLength = 0;
  // Clears keys and the last character but not the typed text, which is why the string and its
  // counter are emptied separately above.
  IO_ClearKeys();
  IO_Step.currentButton[0] = IO_Step.lastButton[0] = IO_Live.currentButton = IO_Live.lastButton = 0;
  IO_Step.wheelUp[0] = IO_Step.wheelDown[0] = IO_Live.wheelUp = IO_Live.wheelDown = 0;
  for (int b = 0; b < IO_BUTTON_COUNT; ++b) {
    IO_Step.mouseDown[b] = IO_Step.mousePressed[b] = IO_Step.mouseReleased[b] = 0;
    IO_Live.mouseDown[b] = IO_Live.mousePressed[b] = IO_Live.mouseReleased[b] = 0;
  }
}

void IO_ResetInputState() {
  VX_OWN(IO_Input) = {};
  // The returned UTF-8 buffer is wiped as well, so a pointer still held from IO_GetKeyboardString
  // then reads as empty text. The counts in kept are left out on purpose of a restart.
  s = {};
  IO_ResetKeyMap();
}

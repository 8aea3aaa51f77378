// SDL scancodes to Windows virtual-key codes. Scancodes name physical keys,
// so letters follow the US layout's positions whatever the keyboard layout.
#include <SDL.h>

#include <array>

#include "Platform/Platform_Window.h"

namespace {
// The values are Windows' own and must stay so. Each fits the table's uint8_t. Letters and digits
// need no names, since their codes are their ASCII characters.
enum : int {
  VK_BACK = 8, VK_TAB = 9, VK_CLEAR = 12, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
  VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35,
  VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_SELECT = 41, VK_EXECUTE = 43,
  VK_SNAPSHOT = 44, VK_INSERT = 45, VK_DELETE = 46, VK_HELP = 47, VK_LWIN = 91, VK_RWIN = 92, VK_APPS = 93,
  VK_SLEEP = 95, VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107, VK_SEPARATOR = 108, VK_SUBTRACT = 109,
  VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112, VK_NUMLOCK = 144, VK_SCROLL = 145, VK_LSHIFT = 160,
  VK_RSHIFT = 161, VK_LCONTROL = 162, VK_RCONTROL = 163, VK_LMENU = 164, VK_RMENU = 165,
  VK_BROWSER_BACK = 166, VK_BROWSER_FORWARD = 167, VK_BROWSER_REFRESH = 168, VK_BROWSER_STOP = 169,
  VK_BROWSER_SEARCH = 170, VK_BROWSER_FAVORITES = 171, VK_BROWSER_HOME = 172, VK_VOLUME_MUTE = 173,
  VK_VOLUME_DOWN = 174, VK_VOLUME_UP = 175, VK_MEDIA_NEXT_TRACK = 176, VK_MEDIA_PREV_TRACK = 177,
  VK_MEDIA_STOP = 178, VK_MEDIA_PLAY_PAUSE = 179, VK_OEM_1 = 186, VK_OEM_PLUS = 187, VK_OEM_COMMA = 188,
  VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190, VK_OEM_2 = 191, VK_OEM_3 = 192, VK_OEM_4 = 219, VK_OEM_5 = 220,
  VK_OEM_6 = 221, VK_OEM_7 = 222, VK_OEM_102 = 226,
};

using Table = std::array<uint8_t, SDL_NUM_SCANCODES>;

// The table starts as zeros, and 0 goes on meaning "no key" for each scancode not set below. The
// loops rely on SDL numbering each of these runs consecutively.
Table BuildTable() {
  Table t{};
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
  // SDL puts 0 after 9, while ASCII puts it before 1, so 0 cannot be part of the loop and is set
  // by itself. The keypad digits below are split for the same reason.
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
  t[SDL_SCANCODE_0] = '0';
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(VK_F1 + i);
  // SDL numbers F13 to F24 apart from F1 to F12, but the Windows codes run on: F13 is 112 + 12 =
  // 124 and F24 is 135.
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(VK_F1 + 12 + i);
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(VK_NUMPAD0 + 1 + i);
  t[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
  // Several scancodes may share one key, as the three Return keys do, so the table cannot simply
  // be inverted; Window_ScancodeForKey has to choose.
  const std::pair<int, int> pairs[] = {
      {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_RETURN2, VK_RETURN},
      {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDL_SCANCODE_TAB, VK_TAB},
      {SDL_SCANCODE_SPACE, VK_SPACE}, {SDL_SCANCODE_MINUS, VK_OEM_MINUS}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
      {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
      {SDL_SCANCODE_BACKSLASH, VK_OEM_5}, {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
      {SDL_SCANCODE_SEMICOLON, VK_OEM_1}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7}, {SDL_SCANCODE_GRAVE, VK_OEM_3},
      {SDL_SCANCODE_COMMA, VK_OEM_COMMA}, {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
      {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
      {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, {SDL_SCANCODE_PAUSE, VK_PAUSE},
      {SDL_SCANCODE_INSERT, VK_INSERT}, {SDL_SCANCODE_HOME, VK_HOME}, {SDL_SCANCODE_PAGEUP, VK_PRIOR},
      {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_END, VK_END}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
      {SDL_SCANCODE_RIGHT, VK_RIGHT}, {SDL_SCANCODE_LEFT, VK_LEFT}, {SDL_SCANCODE_DOWN, VK_DOWN},
      {SDL_SCANCODE_UP, VK_UP}, {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
      {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
      {SDL_SCANCODE_KP_PLUS, VK_ADD}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL}, {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
      {SDL_SCANCODE_APPLICATION, VK_APPS}, {SDL_SCANCODE_MENU, VK_APPS}, {SDL_SCANCODE_HELP, VK_HELP},
      {SDL_SCANCODE_SELECT, VK_SELECT}, {SDL_SCANCODE_EXECUTE, VK_EXECUTE}, {SDL_SCANCODE_SLEEP, VK_SLEEP},
      {SDL_SCANCODE_CLEAR, VK_CLEAR}, {SDL_SCANCODE_LGUI, VK_LWIN}, {SDL_SCANCODE_RGUI, VK_RWIN},
      {SDL_SCANCODE_LSHIFT, VK_LSHIFT}, {SDL_SCANCODE_RSHIFT, VK_RSHIFT}, {SDL_SCANCODE_LCTRL, VK_LCONTROL},
      {SDL_SCANCODE_RCTRL, VK_RCONTROL}, {SDL_SCANCODE_LALT, VK_LMENU}, {SDL_SCANCODE_RALT, VK_RMENU},
      {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE}, {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP},
      {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN}, {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
      {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK}, {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP},
      {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE}, {SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK},
      {SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD}, {SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH},
      {SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP}, {SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH},
      {SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES}, {SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME},
  };
  for (auto [sc, vk] : pairs) t[sc] = static_cast<uint8_t>(vk);
  return t;
}

// Built on the first call and constant from then on; both directions of the mapping read this one
// table.
const Table& KeyTable() {
  static const Table table = BuildTable();
  return table;
}

// The keypad's second meaning while Num Lock is off.
int KeypadNavigation(int scancode) {
  // The 0 tells the caller to keep the table's code. Keypad Enter and the arithmetic keys end
  // there, as Num Lock does not change them.
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return VK_INSERT;
    case SDL_SCANCODE_KP_1: return VK_END;
    case SDL_SCANCODE_KP_2: return VK_DOWN;
    case SDL_SCANCODE_KP_3: return VK_NEXT;
    case SDL_SCANCODE_KP_4: return VK_LEFT;
    case SDL_SCANCODE_KP_5: return VK_CLEAR;
    case SDL_SCANCODE_KP_6: return VK_RIGHT;
    case SDL_SCANCODE_KP_7: return VK_HOME;
    case SDL_SCANCODE_KP_8: return VK_UP;
    case SDL_SCANCODE_KP_9: return VK_PRIOR;
    case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
    default: return 0;
  }
}
}  // namespace

// Returns 0, SDL's unknown scancode, when no key has the code. The navigation codes give their own
// keys, not the keypad's: VK_LEFT is the left arrow, never keypad 4.
int Window_ScancodeForKey(int key) {
  if (key <= 0 || key > 255) return 0;
  switch (key) {  // the generic modifiers stand for their left keys
    // The table holds only the left and right codes, so the search below would not find these
    // three.
    case VK_SHIFT: return SDL_SCANCODE_LSHIFT;
    case VK_CONTROL: return SDL_SCANCODE_LCTRL;
    case VK_MENU: return SDL_SCANCODE_LALT;
    // Return, Apps and OEM_5 have more than one scancode each; these cases fix which one stands
    // for the key.
    case VK_RETURN: return SDL_SCANCODE_RETURN;
    case VK_APPS: return SDL_SCANCODE_APPLICATION;
    case VK_OEM_5: return SDL_SCANCODE_BACKSLASH;
    default: break;
  }
  // The first scancode whose key is this code (the main block before the
  // keypad).
  const Table& t = KeyTable();
  for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc)
    if (t[sc] == key) return sc;
  return 0;
}

// Writes the codes a physical key counts as and returns how many; out is untouched when that is 0.
// A modifier gives the generic code first, then its sided one: left Shift gives 16 and 160 and
// returns 2.
int Window_KeyCodesForScancode(int scancode, bool numLock, int out[2]) {
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  int vk = KeyTable()[scancode];
  // With Num Lock off, keypad 7 becomes VK_HOME (36) in place of its digit code 103.
  if (!numLock) {
    if (int nav = KeypadNavigation(scancode)) vk = nav;
  }
  if (vk == 0) return 0;
  int generic = 0;
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) generic = VK_SHIFT;
  else if (vk == VK_LCONTROL || vk == VK_RCONTROL) generic = VK_CONTROL;
  else if (vk == VK_LMENU || vk == VK_RMENU) generic = VK_MENU;
  if (generic) {
    out[0] = generic;
    out[1] = vk;
    return 2;
  }
  out[0] = vk;
  return 1;
}

// Goes from the held scancodes to key codes, not the other way, because one code can come from
// several keys: VK_SHIFT is held with either Shift, VK_RETURN also with keypad Enter. SDL
// refreshes this state when events are pumped, so between pumps the answer stays the same.
bool Window_KeyHeldNow(int key) {
  if (key <= 0 || key > 255) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  // Num Lock as it is now decides what a held keypad key counts as: keypad 8 is VK_UP while it is
  // off and VK_NUMPAD0 + 8 while it is on.
  const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
  // Bounded by SDL's array as well as by the table, since both are indexed with sc.
  for (int sc = 1; sc < count && sc < SDL_NUM_SCANCODES; ++sc) {
    if (!state[sc]) continue;
    int codes[2];
    const int n = Window_KeyCodesForScancode(sc, numLock, codes);
    for (int i = 0; i < n; ++i)
      if (codes[i] == key) return true;
  }
  return false;
}

// Only queues an event. SDL does not update its keyboard state from pushed events, so
// Window_KeyHeldNow does not see the key as held.
bool Window_PostKey(int key, bool down) {
  const int sc = Window_ScancodeForKey(key);
  if (sc == 0 || !SDL_WasInit(SDL_INIT_EVENTS)) return false;
  // The fields not set below stay zero, the keycode (sym) among them, so a reader has to identify
  // the key by its scancode.
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(sc);
  // Num Lock is marked on whatever its real state, so that a keypad code survives the way back:
  // with this flag, the scancode for VK_NUMPAD4 maps to 100 again and not to VK_LEFT.
  e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState() | KMOD_NUM);
  // SDL returns 0 when an event filter drops the event and a negative number on failure; both
  // count as not posted.
  return SDL_PushEvent(&e) == 1;
}

bool Window_GetNumLock() { return (SDL_GetModState() & KMOD_NUM) != 0; }

// Changes SDL's modifier state, not the keyboard's own lock or light. Window_GetNumLock and
// Window_KeyHeldNow follow it at once.
void Window_SetNumLock(bool on) {
  const SDL_Keymod mod = SDL_GetModState();
  // The other modifier bits are written back as they were read.
  SDL_SetModState(static_cast<SDL_Keymod>(on ? (mod | KMOD_NUM) : (mod & ~KMOD_NUM)));
}

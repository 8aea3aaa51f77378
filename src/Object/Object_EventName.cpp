/*
 * Turns event types, numbers and key codes into readable text. Event_LongName and Event_ShortName
 * switch on the type and build their text from the key, mouse, other, async and object names.
 * Functions that format text write into static buffers, one per function, so a composed name can
 * read a helper's result while filling its own buffer. A caller that needs a name beyond the next
 * call of the same function has to copy it. Numbers without a name give a placeholder text, not
 * null.
 */
#include "Object/Object_EventName.h"

#include <cstdio>

#include "Object/Object_Main.h"

namespace {

// The texts handed out last (each call overwrites its own).
struct State {
  char key[64];
  char mouse[64];
  char other[64];
  // Larger than the helper buffers because these texts can include an object's name; snprintf cuts
  // off whatever does not fit.
  char longName[512];
  char shortName[512];
};
State s;

// Fixed names for single codes. Null tells Key_Name to try its ranges of digits, letters, keypad
// digits and function keys.
const char* Named(int32_t code) {
  switch (code) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: return nullptr;
  }
}

}  // namespace

const char* Key_Name(int32_t code) {
  if (const char* n = Named(code)) {
    // Copied although it is a literal, so that every path returns the same buffer.
    std::snprintf(s.key, sizeof s.key, "%s", n);
  } else if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
    // In these two ranges the code is the ASCII character itself: 65 gives "A-key" and 48 gives
    // "0-key".
    std::snprintf(s.key, sizeof s.key, "%c-key", char(code));
  } else if (code >= 96 && code <= 105) {
    // 96 to 105 become keypad digits 0 to 9. The keypad operators from 106 to 111 were already
    // taken by Named, except 108, which ends as unknown.
    std::snprintf(s.key, sizeof s.key, "Keypad-%d", code - 96);
  } else if (code >= 112 && code <= 123) {
    // 112 gives F1 and 123 gives F12.
    std::snprintf(s.key, sizeof s.key, "F%d", code - 111);
  } else {
    std::snprintf(s.key, sizeof s.key, "<unknown>");
  }
  return s.key;
}

// The number space has gaps between its groups (12 to 15, 20, 29, 30, 35, 44 to 49 and 59); those
// fall through to the unknown text. The range tests also keep the table indexes in bounds, so a
// table and its test must change together.
const char* MouseEvent_Name(int32_t n) {
  static const char* const kFirst[] = {"Left Button",    "Right Button",   "Middle Button", "No Button",
                                       "Left Pressed",   "Right Pressed",  "Middle Pressed", "Left Released",
                                       "Right Released", "Middle Released", "Mouse Enter",   "Mouse Leave"};
  // Shared by both joysticks, each subtracting its own first number: 18 and 33 both reach index 2,
  // "Up".
  static const char* const kDir[] = {"Left", "Right", "Up", "Down"};
  static const char* const kGlobal[] = {"Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
                                        "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
                                        "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
  if (n >= 0 && n <= 11) {
    std::snprintf(s.mouse, sizeof s.mouse, "%s", kFirst[n]);
  } else if (n >= 16 && n <= 19) {
    std::snprintf(s.mouse, sizeof s.mouse, "Joystick 1 %s", kDir[n - 16]);
  } else if (n >= 21 && n <= 28) {
    // Buttons count from 1, so the offset is one below the first number: 21 gives button 1 and 28
    // gives button 8.
    std::snprintf(s.mouse, sizeof s.mouse, "Joystick 1 Button %d", n - 20);
  } else if (n >= 31 && n <= 34) {
    std::snprintf(s.mouse, sizeof s.mouse, "Joystick 2 %s", kDir[n - 31]);
  } else if (n >= 36 && n <= 43) {
    std::snprintf(s.mouse, sizeof s.mouse, "Joystick 2 Button %d", n - 35);
  } else if (n >= 50 && n <= 58) {
    std::snprintf(s.mouse, sizeof s.mouse, "%s", kGlobal[n - 50]);
  } else if (n == 60 || n == 61) {
    std::snprintf(s.mouse, sizeof s.mouse, "%s", n == 60 ? "Mouse Wheel Up" : "Mouse Wheel Down");
  } else {
    std::snprintf(s.mouse, sizeof s.mouse, "<unknown>");
  }
  return s.mouse;
}

const char* OtherEvent_Name(int32_t n) {
  static const char* const kFirst[] = {"Outside Room",  "Intersect Boundary", "Game Start",    "Game End",
                                       "Room Start",    "Room End",           "No More Lives", "Animation End",
                                       "End Of Path",   "No More Health"};
  if (n >= 0 && n <= 9) {
    std::snprintf(s.other, sizeof s.other, "%s", kFirst[n]);
  } else if (n >= 10 && n <= 25) {
    // Undoes the offset that Event_User adds: number 13 reads "User Defined 3". Sixteen user
    // events, 0 to 15, have names.
    std::snprintf(s.other, sizeof s.other, "User Defined %d", n - 10);
  } else if (n == 30) {
    std::snprintf(s.other, sizeof s.other, "Close Button");
  } else if (n >= 40 && n <= 47) {
    // Views count from 0, so 40 is view 0 and 47 is view 7; the boundary events from 50 follow the
    // same scheme.
    std::snprintf(s.other, sizeof s.other, "Outside View %d", n - 40);
  } else if (n >= 50 && n <= 57) {
    std::snprintf(s.other, sizeof s.other, "Boundary View %d", n - 50);
  } else if (n == 58) {
    std::snprintf(s.other, sizeof s.other, "Animation Update");
  } else {
    std::snprintf(s.other, sizeof s.other, "<unknown>");
  }
  return s.other;
}

// Returns string literals, so unlike the formatted names these results stay valid after later
// calls. 64 and 65 have no name.
const char* AsyncEvent_Name(int32_t n) {
  switch (n) {
    case 60: return "Image Loaded";
    case 61: return "Sound Loaded";
    case 62: return "HTTP";
    case 63: return "Dialog";
    case 66: return "IAP";
    case 67: return "Cloud";
    case 68: return "Networking";
    case 69: return "Steam";
    case 70: return "Social";
    case 71: return "Push";
    case 72: return "Save-Load";
    case 73: return "Audio Recording";
    case 74: return "Audio Playback";
    case 75: return "System Event";
    default: return "<unknown>";
  }
}

// Any number other than 1 or 2 gives an empty prefix, so the short name is plain "Step"; 1 gives
// "BeginStep", without a space.
const char* StepKind_Prefix(int32_t n) { return n == 1 ? "Begin" : n == 2 ? "End" : ""; }

// For create, destroy and draw events the number does not appear in the text.
const char* Event_LongName(int32_t type, int32_t n) {
  switch (type) {
    case 0: std::snprintf(s.longName, sizeof s.longName, "Create Event"); break;
    case 1: std::snprintf(s.longName, sizeof s.longName, "Destroy Event"); break;
    case 8: std::snprintf(s.longName, sizeof s.longName, "Draw Event"); break;
    case 2: std::snprintf(s.longName, sizeof s.longName, "Alarm Event for alarm %d", n); break;
    case 3: std::snprintf(s.longName, sizeof s.longName, " Step Event%d", n); break;
    case 4: std::snprintf(s.longName, sizeof s.longName, " Step Event%s", Object_Name(n)); break;
    case 5: std::snprintf(s.longName, sizeof s.longName, "%s%s%s", "Keyboard Event for ", Key_Name(n), " Key"); break;
    // Key_Name fills its own buffer before snprintf writes this one, so source and destination do
    // not overlap. Code 65 gives "Key Press Event for A-key Key".
    case 9: std::snprintf(s.longName, sizeof s.longName, "%s%s%s", "Key Press Event for ", Key_Name(n), " Key"); break;
    case 10: std::snprintf(s.longName, sizeof s.longName, "%s%s%s", "Key Release Event for ", Key_Name(n), " Key"); break;
    case 6: std::snprintf(s.longName, sizeof s.longName, "Mouse Event for %s", MouseEvent_Name(n)); break;
    case 7:
      // Type 7 covers two families split at 60: number 62 reads "Async Event: HTTP", number 58
      // "Other Event: Animation Update". Event_ShortName splits at the same place with n > 59.
      if (n >= 60)
        std::snprintf(s.longName, sizeof s.longName, "Async Event: %s", AsyncEvent_Name(n));
      else
        std::snprintf(s.longName, sizeof s.longName, "Other Event: %s", OtherEvent_Name(n));
      break;
    default: std::snprintf(s.longName, sizeof s.longName, "<Unknown Event>"); break;
  }
  return s.longName;
}

// Uses a buffer apart from the long name's, so both names of one event can be held together.
const char* Event_ShortName(int32_t type, int32_t n) {
  switch (type) {
    case 0: std::snprintf(s.shortName, sizeof s.shortName, "Create"); break;
    case 1: std::snprintf(s.shortName, sizeof s.shortName, "Destroy"); break;
    case 8: std::snprintf(s.shortName, sizeof s.shortName, "Draw"); break;
    case 2: std::snprintf(s.shortName, sizeof s.shortName, "Alarm %d", n); break;
    case 3: std::snprintf(s.shortName, sizeof s.shortName, "%sStep", StepKind_Prefix(n)); break;
    // The object name goes through "%s" instead of serving as the format, so a percent sign in it
    // is printed as it stands.
    case 4: std::snprintf(s.shortName, sizeof s.shortName, "%s", Object_Name(n)); break;
    case 5: std::snprintf(s.shortName, sizeof s.shortName, "%s", Key_Name(n)); break;
    // The prefix keeps press and release apart from the plain keyboard event: code 13 gives "press
    // <Enter>" here and "<Enter>" for type 5.
    case 9: std::snprintf(s.shortName, sizeof s.shortName, "press %s", Key_Name(n)); break;
    case 10: std::snprintf(s.shortName, sizeof s.shortName, "release %s", Key_Name(n)); break;
    case 6: std::snprintf(s.shortName, sizeof s.shortName, "%s", MouseEvent_Name(n)); break;
    case 7: std::snprintf(s.shortName, sizeof s.shortName, "%s", n > 59 ? AsyncEvent_Name(n) : OtherEvent_Name(n)); break;
    default: std::snprintf(s.shortName, sizeof s.shortName, "<Unknown Event>"); break;
  }
  return s.shortName;
}

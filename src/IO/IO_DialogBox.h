#pragma once
// The runner's own modal dialog box, drawn in the game window (or, before
// the window exists, in a small window of its own): a caption, a message
// (scrollable when long), text fields typed through SDL text input, and
// buttons. It is used where SDL has no dialog (text prompts, the login form,
// the path prompt) and where the system message box cannot show the text.
//
// Keys: Enter presses the focused button (the default button from a field),
// Escape the cancel button, Tab and Shift+Tab move the focus, Backspace
// deletes a character, Ctrl+V pastes, Up, Down, Page Up and Page Down
// scroll the message. The box runs its own event loop: the frame loop waits
// until it closes. Closing the window answers with the cancel button (the
// default one without a cancel button) and the quit request is passed on.
//
// Main thread only.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The longest text a field holds, in bytes (whole characters are kept).
constexpr size_t DIALOG_TEXT_MAX = 8193;

struct DialogBoxField {
  std::string label;
  std::string text;
  bool password = false;  // shown as "*"
};

struct DialogBox {
  std::string caption;
  std::string message;
  std::vector<DialogBoxField> fields;
  std::vector<std::string> buttons;
  int defaultButton = 0;
  int cancelButton = -1;  // -1: none
  // A pressed button that should not close the box (Copy, Clear) returns
  // false here; null closes on every button.
  std::function<bool(int button, DialogBox* box)> onButton;

  // Shown for this many frames and then closed without an answer (a
  // scripted answer, which takes the box's place, follows); 0: until a
  // person answers.
  int scriptedFrames = 0;

  // The state while it runs.
  int focus = 0;   // fields first, then buttons
  int scroll = 0;  // message lines scrolled away
  std::string composing;  // text being composed by the input method
  bool quitRequested = false;
};

// Shows the box until a button closes it; the button's index (-1 for a
// box of scriptedFrames). In the game window the box sits over the frame
// the window showed when it opened, as a system box sits over the window;
// without a game window it has a small window of its own.
int DialogBox_Run(DialogBox* box);
// Called each time a box has been drawn into the game window, just before
// it is shown (the window's back buffer then holds what is shown): tests
// read the picture there. Null: nothing.
void DialogBox_SetDrawnHook(void (*hook)());

// The backdrop around the box: the modal box's own, and the half-dark veil
// an asynchronous dialog lays over the running game.
constexpr uint32_t DIALOG_BOX_BACKDROP = 0xFF2A2D33;
constexpr uint32_t DIALOG_BOX_VEIL = 0x80000000;
// Draws the box centred in a width x height ARGB image (what is shown),
// over the backdrop colour, or over under (width x height pixels) when given.
void DialogBox_Render(const DialogBox& box, int width, int height, std::vector<uint32_t>* pixels,
                      uint32_t backdrop = DIALOG_BOX_BACKDROP, const std::vector<uint32_t>* under = nullptr);
// Feeds one event to the box laid out in a width x height image; true when
// a button closed it, its index then in *pressed.
bool DialogBox_HandleEvent(DialogBox* box, const SDL_Event& event, int width, int height, int* pressed);

// Cuts a text to at most max bytes without splitting a character.
void DialogText_Cut(std::string* text, size_t max);

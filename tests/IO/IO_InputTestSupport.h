/*
 * Gives each input test a fixture that starts from cleared input state with the hooks installed,
 * and detaches them afterwards. The static helpers only queue events, so a test sees no effect
 * until Step runs. Events queued before the same Step land in one snapshot, which is how a tap can
 * read as both pressed and released.
 */
#pragma once
// Input driven the way the window drives it: SDL events pushed onto SDL's
// queue, the pump that hands them to the input state, then the step's
// snapshot.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Function/Function_Service.h"
#include "Graphics/Graphics_View.h"
#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "Platform/Platform_Window.h"

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Events left in the queue would otherwise reach the first Step.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    IO_ResetInputState();
    IO_InstallHooks();
  }
  void TearDown() override {
    IO_StopRecording();
    IO_DestroyVirtualButtons();
    IO_ResetInputState();
    Window_SetInputHooks({});
    View_SetHook(&ViewHooks::pointer, nullptr);
    Services_InstallInput(nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  static void Key(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    // Num Lock counts as on, so SDL_SCANCODE_KP_4 arrives as key code 100.
    e.key.keysym.mod = KMOD_NUM;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  static void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Cuts text that overflows the event's fixed buffer, so send long text in several calls.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  static void Move(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  static void Button(Uint8 sdlButton, bool down, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = sdlButton;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void Wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // Positive is up, negative down.
    e.wheel.y = y;
    SDL_PushEvent(&e);
  }
  // The pump, then the snapshot of the next step.
  static void Step() {
    // Pumping must come first, or the snapshot would miss the events just queued.
    Window_ProcessMessages();
    IO_StartFrame();
  }
};

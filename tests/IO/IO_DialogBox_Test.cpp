// The runner's own dialog box: Japanese text in its font, typing, keys and
// buttons, its event loop in a window of its own, and its drawing.
#include "IO/IO_DialogBox.h"

#include <gtest/gtest.h>

#include "IO/IO_DialogFont.h"
#include "IO/IO_DialogUI.h"
#include "Platform/Platform_Window.h"

namespace {

// The event starts zeroed, so a test sets nothing but the key and its modifiers; everything else
// the handler might look at reads as 0.
SDL_Event Key(SDL_Keycode key, Uint16 mod = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Typed(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

// OK is button 0 and Cancel is button 1, and these are the numbers the tests below expect back.
// Because cancelButton is 1, Escape and closing the window also come back as 1.
DialogBox Prompt() {
  DialogBox box;
  box.caption = "キャラクター";
  box.message = "名前を入力してください";
  box.fields.push_back({"", "", false});
  box.buttons = {"OK", "Cancel"};
  box.cancelButton = 1;
  return box;
}

// Feeds events; the button that closed the box, or -1.
int Feed(DialogBox* box, std::initializer_list<SDL_Event> events) {
  for (const SDL_Event& e : events) {
    int pressed = -1;
    // Stops at the first event that closes the box, so events listed after it are not delivered.
    // The -1 below therefore means that the whole list was handled and the box is still open.
    if (DialogBox_HandleEvent(box, e, 400, 300, &pressed)) return pressed;
  }
  return -1;
}

TEST(DialogBox, TheFontDrawsJapanese) {
  if (!DialogFont_Ready()) GTEST_SKIP() << "no dialog font installed";
  EXPECT_TRUE(DialogFont_Covers("キャラクターを選んでください。はい／いいえ")) << DialogFont_Path();
  EXPECT_GT(DialogFont_Width(std::string("名前")), DialogFont_Width(std::string("名")));
  // Thin strokes survive the hinting: an underscore leaves ink.
  std::vector<uint32_t> pixels(32 * 32, 0xFFFFFFFFu);
  DialogCanvas canvas{pixels.data(), 32, 32, 0, 0, 32, 32};
  DialogFont_Draw(&canvas, 2, 2, "_", 1, 0xFF000000u);
  int ink = 0;
  // A pixel that differs from white in the slightest counts, so faint antialiased edges are ink
  // too.
  for (uint32_t p : pixels) ink += p != 0xFFFFFFFFu;
  EXPECT_GT(ink, 3);
}

TEST(DialogBox, TypingDeletingAndTheKeysThatClose) {
  DialogBox box = Prompt();
  // The first Backspace takes the "x", the second takes the three bytes of "前" in one go. Enter
  // pressed in the field then closes with button 0.
  EXPECT_EQ(Feed(&box, {Typed("名前"), Typed("x"), Key(SDLK_BACKSPACE), Key(SDLK_BACKSPACE), Key(SDLK_RETURN)}), 0);
  EXPECT_EQ(box.fields[0].text, "名") << "Backspace removes whole characters";

  box = Prompt();
  EXPECT_EQ(Feed(&box, {Typed("a"), Key(SDLK_ESCAPE)}), 1);

  // Tab to the buttons; Enter presses the focused one.
  box = Prompt();
  // The focus starts in the field: one Tab reaches OK, the second reaches Cancel, so Enter gives
  // 1.
  EXPECT_EQ(Feed(&box, {Key(SDLK_TAB), Key(SDLK_TAB), Key(SDLK_RETURN)}), 1);
  box = Prompt();
  // Going back from the field, the first stop, wraps round to the last one, which is Cancel.
  EXPECT_EQ(Feed(&box, {Key(SDLK_TAB, KMOD_LSHIFT), Key(SDLK_RETURN)}), 1) << "Shift+Tab goes backwards";

  // A button may keep the box open (Copy, Clear).
  box = Prompt();
  int presses = 0;
  // The callback's result decides whether the box closes. The first Enter on OK makes presses 1
  // and gives false, so Feed returns -1; the second makes it 2 and gives true, so Feed returns 0.
  box.onButton = [&presses](int button, DialogBox*) { return ++presses > 1 || button == 1; };
  EXPECT_EQ(Feed(&box, {Key(SDLK_RETURN)}), -1);
  EXPECT_EQ(Feed(&box, {Key(SDLK_RETURN)}), 0);

  // Closing the window cancels and asks the game to quit afterwards.
  box = Prompt();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(Feed(&box, {quit}), 1);
  EXPECT_TRUE(box.quitRequested);
}

TEST(DialogBox, TextsAreCutBetweenCharacters) {
  std::string s = "あいう";  // 3 bytes each
  // Eight bytes would end inside the third character (bytes 7 to 9), so the cut falls back to 6.
  DialogText_Cut(&s, 8);
  EXPECT_EQ(s, "あい");
  DialogBox box = Prompt();
  box.fields[0].text = std::string(DIALOG_TEXT_MAX - 1, 'a');
  Feed(&box, {Typed("あ")});
  EXPECT_EQ(box.fields[0].text.size(), DIALOG_TEXT_MAX - 1) << "a character that does not fit is dropped whole";
}

TEST(DialogBox, ALongMessageScrollsWithinItsLines) {
  DialogBox box;
  for (int i = 0; i < 200; ++i) box.message += "line " + std::to_string(i) + "\n";
  box.buttons = {"OK"};
  // Down, Down, Up moves the scroll 1, 2, 1.
  Feed(&box, {Key(SDLK_DOWN), Key(SDLK_DOWN), Key(SDLK_UP)});
  EXPECT_EQ(box.scroll, 1);
  // Fifty pages are more than the 200 lines need, so the scroll is at its limit. The limit depends
  // on how many lines fit in the box, hence the loose bounds below.
  for (int i = 0; i < 50; ++i) Feed(&box, {Key(SDLK_PAGEDOWN)});
  const int end = box.scroll;
  EXPECT_GT(end, 150);
  EXPECT_LT(end, 201);
  Feed(&box, {Key(SDLK_DOWN)});
  EXPECT_EQ(box.scroll, end) << "no scrolling past the last line";
}

TEST(DialogBox, TheBoxIsDrawnWithItsText) {
  if (!DialogFont_Ready()) GTEST_SKIP() << "no dialog font installed";
  DialogBox box = Prompt();
  box.fields[0].text = "山田";
  std::vector<uint32_t> pixels;
  DialogBox_Render(box, 400, 300, &pixels);
  ASSERT_EQ(pixels.size(), 400u * 300u);
  auto dark = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = pixels[size_t(y) * 400 + size_t(x)];
        // Just the two low colour bytes are tested, each against 0x60; the third colour byte is
        // not looked at.
        if ((p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60) ++n;
      }
    return n;
  };
  EXPECT_EQ(pixels[0], pixels[399]) << "the backdrop around the box";
  EXPECT_NE(pixels[150 * 400 + 200], pixels[0]) << "the box in the middle";
  EXPECT_GT(dark(0, 0, 400, 300), 100) << "text was drawn";
  // The same box without its texts has far fewer dark pixels.
  DialogBox empty;
  empty.fields.push_back({"", "", false});
  empty.buttons = {"", ""};
  std::vector<uint32_t> bare;
  DialogBox_Render(empty, 400, 300, &bare);
  // The lambda reads pixels by reference, so the bare picture is swapped in to be counted and
  // swapped out again before the last comparison.
  pixels.swap(bare);
  const int without = dark(0, 0, 400, 300);
  pixels.swap(bare);
  EXPECT_GT(dark(0, 0, 400, 300), without + 100);
}

TEST(DialogBox, RunsItsOwnLoopUntilAButtonCloses) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_EQ(Window_Handles.window, nullptr);
  DialogBox box = Prompt();
  box.fields[0].text = "既定";
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // The events are queued before the loop starts because DialogBox_Run does not return until a
  // button closes the box; without the final Enter the test would hang. Backspace removes "定",
  // then "値" is typed after "既".
  for (const SDL_Event& e : {Key(SDLK_BACKSPACE), Typed("値"), Key(SDLK_RETURN)}) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
  }
  EXPECT_EQ(DialogBox_Run(&box), 0);
  EXPECT_EQ(box.fields[0].text, "既値");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

namespace {

TEST(DialogBox, TheErrorFormCopiesClearsAndOffersIgnoreOnlyWhenAllowed) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_SetClipboardText("before");
  bool cleared = false;
  // The form is handed the address of cleared and sets the flag when Clear is pressed, so the flag
  // has to outlive the box. Here it also shows that a fatal error gets no Ignore button and that
  // CR LF becomes LF.
  DialogBox fatal = DialogUI_ErrorBox("FATAL ERROR\r\nin the step", false, &cleared);
  EXPECT_EQ(fatal.buttons, (std::vector<std::string>{"Copy", "Clear", "Abort"}));
  EXPECT_EQ(fatal.message, "FATAL ERROR\nin the step");

  DialogBox box = DialogUI_ErrorBox("ERROR in object obj_a", true, &cleared);
  EXPECT_EQ(box.buttons.back(), "Ignore");
  EXPECT_EQ(Feed(&box, {Key(SDLK_RETURN)}), -1) << "Copy keeps the form open";
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "ERROR in object obj_a");
  SDL_free(clip);
  // Replaces what the first Copy left, so that a second copy of anything would show up in the
  // comparison below.
  SDL_SetClipboardText("elsewhere");
  // Clear (the second button), then Copy again: nothing is copied.
  EXPECT_EQ(Feed(&box, {Key(SDLK_TAB), Key(SDLK_RETURN)}), -1);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(box.message, " ");
  EXPECT_EQ(Feed(&box, {Key(SDLK_LEFT), Key(SDLK_RETURN)}), -1);
  clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "elsewhere");
  SDL_free(clip);
  // The focus is on Copy, button 0, after the last Left; one more wraps round to the last button,
  // Ignore, which is number 3.
  EXPECT_EQ(Feed(&box, {Key(SDLK_LEFT), Key(SDLK_RETURN)}), 3) << "Ignore closes it";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

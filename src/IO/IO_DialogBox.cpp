/*
 * Draws a dialog box into a pixel buffer and runs it until a button is pressed. DialogBox_Run
 * opens a surface, then repeats one round: render the whole box, present it, wait for an event and
 * pass it to DialogBox_HandleEvent, which edits the box and reports a press. Drawing and hit tests
 * both call LayOut with the box and the current size, so a click lands on what is shown and no
 * layout has to be kept up to date. DialogBox_Render and DialogBox_HandleEvent take the size as
 * arguments and work without the loop.
 */
#include "IO/IO_DialogBox.h"

#include <algorithm>

#include "Base/Base_UTF8.h"
#include "Graphics_API/Graphics_API_Overlay.h"
#include "IO/IO_DialogFont.h"
#include "Platform/Platform_Window.h"

namespace {

// The hook tests install outlives a restart.
struct Kept {
  void (*drawn)() = nullptr;
};
Kept kept;

// Colours are 0xAARRGGBB, the order of the SDL_PIXELFORMAT_ARGB8888 image in Present.
constexpr uint32_t kBoxFill = 0xFFF2F2F2;
constexpr uint32_t kBorder = 0xFF7A7A7A;
constexpr uint32_t kTitleFill = 0xFF35598C;
constexpr uint32_t kTitleText = 0xFFFFFFFF;
constexpr uint32_t kText = 0xFF101010;
constexpr uint32_t kFieldFill = 0xFFFFFFFF;
constexpr uint32_t kFocus = 0xFF2F6FD0;
constexpr uint32_t kButtonFill = 0xFFDADADA;
constexpr int kPad = 12;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  // The right and bottom edges lie outside, so a rectangle with no width or height holds no point.
  bool Has(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Positions for one box at one window size. labels and fields run parallel to the box's fields,
// and buttons to its buttons, so one index serves both sides.
struct Layout {
  int lineHeight = 0;
  Rect box, title, message;
  std::vector<std::string> lines;
  int visibleLines = 0;
  std::vector<Rect> labels, fields, buttons;
};

// Byte length of the character at p.
size_t CharBytes(const char* p) {
  const char* q = p;
  UTF8_Decode(&q);
  return size_t(q - p);
}

// Wraps each paragraph to width: at the last space of a line when it has
// one, else between characters (Japanese text has no spaces).
std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The end itself is a valid start: an empty message gives one empty line, and a message ending
  // in a line end gives an empty last line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string para = text.substr(start, end - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    while (true) {
      if (DialogFont_Width(para) <= width) {
        lines.push_back(para);
        break;
      }
      size_t cut = 0, lastSpace = std::string::npos;
      while (cut < para.size()) {
        const size_t n = CharBytes(para.c_str() + cut);
        // Measures the whole piece from the line's start, not the sum of single characters.
        if (DialogFont_Width(para.data(), cut + n) > width) break;
        if (para[cut] == ' ') lastSpace = cut;
        cut += n;
      }
      // Without this the line would be empty, para would not shrink and the loop would not end.
      if (cut == 0) cut = CharBytes(para.c_str());  // one character wider than the box
      // The space stays at the end of its line. With room for 8 equal characters, "hello world"
      // first cuts at 8, then goes back to 6: "hello " and "world". A space at position 0 is
      // passed over, as it would leave a line of nothing else.
      if (lastSpace != std::string::npos && lastSpace > 0 && cut < para.size()) cut = lastSpace + 1;
      lines.push_back(para.substr(0, cut));
      para.erase(0, cut);
    }
    start = end + 1;
  }
  return lines;
}

Layout LayOut(const DialogBox& box, int width, int height) {
  Layout l;
  const int lh = l.lineHeight = DialogFont_LineHeight();
  // At most 560 wide with 32 to spare, but at least 240 or the full width of a narrower window:
  // 1280 gives 560, 300 gives 268 and 200 gives 200.
  const int bw = std::max(std::min(width - 32, 560), std::min(width, 240));
  const int inner = bw - 2 * kPad;
  l.lines = Wrap(box.message, inner);
  const int titleH = lh + 10, fieldH = lh + 10, buttonH = lh + 12;
  int fieldsH = 0;
  // Must add up to the same steps as y takes in the loop below, or the buttons would not sit at
  // the box's bottom padding.
  for (const DialogBoxField& f : box.fields) fieldsH += (f.label.empty() ? 0 : lh + 4) + fieldH + 8;
  const int fixed = titleH + kPad + kPad + fieldsH + buttonH + kPad;
  // With a line height of 16, a height of 360 and no fields, fixed is 90 and room is 238, so 14
  // lines show and the box is 314 high. In a very low window room is still one line, and the box
  // may run past the bottom.
  const int room = std::max(lh, height - 32 - fixed);
  l.visibleLines = std::max(1, std::min(int(l.lines.size()), room / lh));
  const int bh = fixed + l.visibleLines * lh;
  // When the box is higher than the window, its top stays at 0 and the title remains in view.
  l.box = {(width - bw) / 2, std::max(0, (height - bh) / 2), bw, bh};
  l.title = {l.box.x, l.box.y, bw, titleH};
  int y = l.box.y + titleH + kPad;
  l.message = {l.box.x + kPad, y, inner, l.visibleLines * lh};
  y += l.message.h + kPad;
  for (const DialogBoxField& f : box.fields) {
    // An empty label still gets a rectangle, of height 0, to keep the indices in step.
    l.labels.push_back({l.box.x + kPad, y, inner, f.label.empty() ? 0 : lh});
    if (!f.label.empty()) y += lh + 4;
    l.fields.push_back({l.box.x + kPad, y, inner, fieldH});
    y += fieldH + 8;
  }
  int x = l.box.x + bw - kPad;
  l.buttons.resize(box.buttons.size());
  // Placed from right to left, so the last button ends at the right padding. The decrement sits in
  // the test because i is unsigned and would wrap below 0.
  for (size_t i = box.buttons.size(); i-- > 0;) {
    const int w = std::max(80, DialogFont_Width(box.buttons[i]) + 24);
    x -= w;
    l.buttons[i] = {x, y, w, buttonH};
    x -= 8;
  }
  return l;
}

void Frame(DialogCanvas* c, const Rect& r, uint32_t colour, int thickness) {
  DialogCanvas_Fill(c, r.x, r.y, r.w, thickness, colour);
  DialogCanvas_Fill(c, r.x, r.y + r.h - thickness, r.w, thickness, colour);
  DialogCanvas_Fill(c, r.x, r.y, thickness, r.h, colour);
  DialogCanvas_Fill(c, r.x + r.w - thickness, r.y, thickness, r.h, colour);
}

// The tail of the text that fits the width.
std::string Tail(const std::string& text, int width) {
  // Drops whole characters from the front, so the end, where typing goes on, stays visible. The
  // result is empty when not even the last character fits.
  size_t start = 0;
  while (start < text.size() && DialogFont_Width(text.data() + start, text.size() - start) > width)
    start += CharBytes(text.c_str() + start);
  return text.substr(start);
}

// Gives a first line for which the last page is still full: 20 lines with 14 visible allow 0 to 6,
// and a message that fits allows just 0.
int ClampScroll(const DialogBox& box, const Layout& l) {
  return std::max(0, std::min(box.scroll, int(l.lines.size()) - l.visibleLines));
}

void DeleteLastChar(std::string* text) {
  if (text->empty()) return;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the walk goes back to its first
  // byte. For "é" (C3 A9) both bytes go.
  size_t i = text->size() - 1;
  while (i > 0 && (static_cast<unsigned char>((*text)[i]) & 0xC0) == 0x80) --i;
  text->erase(i);
}

void Append(DialogBoxField* field, const char* utf8) {
  std::string add;
  for (const char* p = utf8; *p; ++p)
    if (*p != '\r' && *p != '\n') add += *p;  // a field is one line
  // Added in full and then cut, so a long paste keeps its beginning up to the limit.
  field->text += add;
  DialogText_Cut(&field->text, DIALOG_TEXT_MAX);
}

// --- Showing -----------------------------------------------------------------

// Where the box is drawn: the game window through the graphics device, or a
// window of the box's own when there is no game window.
struct Surface {
  // Null means the game window is used. When set, DialogBox_Run destroys it at the end.
  SDL_Window* own = nullptr;
  Uint32 windowId = 0;
  int width = 0, height = 0;
  // The game window's frame when the box opened, and it at the box's size.
  std::vector<uint32_t> frame, under;
  int frameWidth = 0, frameHeight = 0, underWidth = 0, underHeight = 0;
};

// The kept frame at the surface's size (nearest pixel: the window's
// drawable may be larger than its size, or the window was resized since);
// false when there is none.
bool FitFrame(Surface* s) {
  if (s->frame.empty() || s->width <= 0 || s->height <= 0) return false;
  // The scaled copy is made again only after a size change; the zero sizes at the start force the
  // first one.
  if (s->underWidth == s->width && s->underHeight == s->height) return true;
  s->under.resize(size_t(s->width) * size_t(s->height));
  s->underWidth = s->width;
  s->underHeight = s->height;
  for (int y = 0; y < s->height; ++y) {
    // The product is taken in 64 bits so that it cannot overflow. As y is below the height, fy
    // stays below frameHeight: row 719 of 720 reads row 1078 of 1080.
    const int fy = int(int64_t(y) * s->frameHeight / s->height);
    const uint32_t* row = s->frame.data() + size_t(fy) * size_t(s->frameWidth);
    for (int x = 0; x < s->width; ++x)
      s->under[size_t(y) * size_t(s->width) + size_t(x)] = row[int64_t(x) * s->frameWidth / s->width];
  }
  return true;
}

bool OpenSurface(const DialogBox& box, Surface* s) {
  if (Window_Handles.window && WindowOverlay_Available()) {
    // The window's size, not its drawable's, because mouse events are given in the same units and
    // are tested against this layout.
    SDL_GetWindowSize(Window_Handles.window, &s->width, &s->height);
    s->windowId = SDL_GetWindowID(Window_Handles.window);
    // An empty frame makes FitFrame fail, and the box is then drawn over the plain backdrop.
    if (!WindowOverlay_GrabShown(&s->frame, &s->frameWidth, &s->frameHeight)) s->frame.clear();
    return true;
  }
  s->width = 600;
  s->height = 360;
  s->own = SDL_CreateWindow(box.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s->width,
                            s->height, SDL_WINDOW_SHOWN);
  if (!s->own) return false;
  s->windowId = SDL_GetWindowID(s->own);
  return true;
}

void Present(const Surface& s, const std::vector<uint32_t>& pixels) {
  if (!s.own) {
    // Opaque: the image replaces the window's pixels, so it can be read back
    // before it is shown.
    if (!WindowOverlay_Draw(pixels.data(), s.width, s.height)) return;
    // Called between drawing and showing, while the image can still be read back.
    if (kept.drawn) kept.drawn();
    WindowOverlay_Show();
    return;
  }
  // This surface belongs to the window and is not freed here.
  SDL_Surface* target = SDL_GetWindowSurface(s.own);
  if (!target) return;
  // Wraps the pixels without copying them, so they must outlive the blit; freeing the image leaves
  // them alone.
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.data()), s.width, s.height,
                                                          32, s.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (image) {
    SDL_BlitSurface(image, nullptr, target, nullptr);
    SDL_FreeSurface(image);
  }
  SDL_UpdateWindowSurface(s.own);
}

}  // namespace

void DialogText_Cut(std::string* text, size_t max) {
  if (text->size() <= max) return;
  // The byte at max is the first to go. If it continues a character, the cut moves back to that
  // character's start: "abcé" is 5 bytes, and a max of 4 leaves "abc".
  size_t i = max;
  while (i > 0 && (static_cast<unsigned char>((*text)[i]) & 0xC0) == 0x80) --i;
  text->erase(i);
}

void DialogBox_SetDrawnHook(void (*hook)()) { kept.drawn = hook; }

void DialogBox_Render(const DialogBox& box, int width, int height, std::vector<uint32_t>* pixels,
                      uint32_t backdrop, const std::vector<uint32_t>* under) {
  const size_t n = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
  // A background of another size would not line up with the rows, so the plain colour is used
  // instead.
  if (under && under->size() == n) *pixels = *under;
  else pixels->assign(n, backdrop);
  if (width <= 0 || height <= 0) return;
  DialogCanvas c{pixels->data(), width, height, 0, 0, width, height};
  const Layout l = LayOut(box, width, height);
  const int lh = l.lineHeight;
  DialogCanvas_Fill(&c, l.box.x, l.box.y, l.box.w, l.box.h, kBoxFill);
  DialogCanvas_Fill(&c, l.title.x, l.title.y, l.title.w, l.title.h, kTitleFill);
  Frame(&c, l.box, kBorder, 1);
  c.clipLeft = l.title.x + kPad;
  c.clipRight = l.title.x + l.title.w - kPad;
  DialogFont_Draw(&c, l.title.x + kPad, l.title.y + 5, box.caption.data(), box.caption.size(), kTitleText);

  c.clipTop = l.message.y;
  c.clipBottom = std::min(height, l.message.y + l.message.h);
  c.clipLeft = l.message.x;
  c.clipRight = l.message.x + l.message.w;
  // Clamped again here because the box is const and the size may have changed since scroll was
  // set.
  const int first = ClampScroll(box, l);
  for (int i = 0; i < l.visibleLines && first + i < int(l.lines.size()); ++i) {
    const std::string& line = l.lines[size_t(first + i)];
    DialogFont_Draw(&c, l.message.x, l.message.y + i * lh, line.data(), line.size(), kText);
  }
  // Small bars at the right edge tell that lines are hidden above, and below for the next one.
  if (first > 0) DialogCanvas_Fill(&c, l.message.x + l.message.w - 6, l.message.y, 6, 2, kFocus);
  if (first + l.visibleLines < int(l.lines.size()))
    DialogCanvas_Fill(&c, l.message.x + l.message.w - 6, l.message.y + l.message.h - 2, 6, 2, kFocus);
  // Lifts the message's clipping, which would hide the fields and buttons.
  c = DialogCanvas{pixels->data(), width, height, 0, 0, width, height};

  for (size_t i = 0; i < box.fields.size(); ++i) {
    const DialogBoxField& f = box.fields[i];
    const Rect& lr = l.labels[i];
    const Rect& fr = l.fields[i];
    DialogFont_Draw(&c, lr.x, lr.y, f.label.data(), f.label.size(), kText);
    DialogCanvas_Fill(&c, fr.x, fr.y, fr.w, fr.h, kFieldFill);
    const bool focused = box.focus == int(i);
    Frame(&c, fr, focused ? kFocus : kBorder, focused ? 2 : 1);
    // One star for each character, not each byte, so "é" shows as one.
    std::string shown = f.password ? std::string(UTF8_Length(f.text.c_str()), '*') : f.text;
    // Text still being composed is shown behind the entry but joins it only when SDL_TEXTINPUT
    // arrives.
    if (focused) shown += box.composing;
    shown = Tail(shown, fr.w - 10);
    // The returned end position places the caret after what was really drawn.
    const int end = DialogFont_Draw(&c, fr.x + 5, fr.y + 5, shown.data(), shown.size(), kText);
    if (focused) DialogCanvas_Fill(&c, end + 1, fr.y + 4, 1, lh + 2, kText);
  }
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const Rect& br = l.buttons[i];
    const bool focused = box.focus == int(box.fields.size() + i);
    const bool isDefault = int(i) == box.defaultButton;
    DialogCanvas_Fill(&c, br.x, br.y, br.w, br.h, kButtonFill);
    // While a field has the focus, Enter presses the default button, so that button is marked as
    // well.
    Frame(&c, br, focused || (isDefault && box.focus < int(box.fields.size())) ? kFocus : kBorder,
          focused ? 2 : 1);
    const std::string& t = box.buttons[i];
    DialogFont_Draw(&c, br.x + (br.w - DialogFont_Width(t)) / 2, br.y + 6, t.data(), t.size(), kText);
  }
}

bool DialogBox_HandleEvent(DialogBox* box, const SDL_Event& e, int width, int height, int* pressed) {
  const int fieldCount = int(box->fields.size());
  const int count = fieldCount + int(box->buttons.size());
  // focus counts the fields first and the buttons after them: with two fields and two buttons, 0
  // and 1 are fields, 2 and 3 buttons. field is null while a button has the focus.
  DialogBoxField* field = box->focus < fieldCount ? &box->fields[size_t(box->focus)] : nullptr;
  int press = -1;
  switch (e.type) {
    case SDL_TEXTINPUT:
      if (field) Append(field, e.text.text);
      // The committed text replaces the composition; leaving it would show it twice.
      box->composing.clear();
      break;
    case SDL_TEXTEDITING: box->composing = e.edit.text; break;
    case SDL_KEYDOWN: {
      const SDL_Keycode k = e.key.keysym.sym;
      const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
        press = field ? box->defaultButton : box->focus - fieldCount;
      } else if (k == SDLK_ESCAPE) {
        press = box->cancelButton;
      } else if (k == SDLK_TAB && count > 0) {
        // Going back is a step of count - 1, which avoids a negative remainder: from 0 of 4, (0 +
        // 3) % 4 is 3.
        const int step = (e.key.keysym.mod & KMOD_SHIFT) ? count - 1 : 1;
        box->focus = (box->focus + step) % count;
        box->composing.clear();
      } else if (k == SDLK_BACKSPACE && field) {
        DeleteLastChar(&field->text);
      } else if (k == SDLK_v && ctrl && field && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        if (clip) Append(field, clip);
        // SDL allocates the clipboard text, so SDL_free has to release it.
        SDL_free(clip);
      } else if ((k == SDLK_LEFT || k == SDLK_RIGHT) && !field && box->buttons.size() > 1) {
        const int n = int(box->buttons.size());
        const int b = box->focus - fieldCount + (k == SDLK_LEFT ? n - 1 : 1);
        box->focus = fieldCount + b % n;
      } else if (k == SDLK_UP || k == SDLK_DOWN || k == SDLK_PAGEUP || k == SDLK_PAGEDOWN) {
        // One line less than a full page, so a line of the old page stays in view.
        const int page = std::max(1, LayOut(*box, width, height).visibleLines - 1);
        box->scroll += k == SDLK_UP ? -1 : k == SDLK_DOWN ? 1 : k == SDLK_PAGEUP ? -page : page;
        box->scroll = ClampScroll(*box, LayOut(*box, width, height));
      }
      break;
    }
    case SDL_MOUSEWHEEL:
      // Turning the wheel up gives a positive y and moves towards the first line.
      box->scroll -= e.wheel.y;
      box->scroll = ClampScroll(*box, LayOut(*box, width, height));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        // A click on a field moves the focus, while one on a button presses it at once.
        const Layout l = LayOut(*box, width, height);
        for (int i = 0; i < fieldCount; ++i)
          if (l.fields[size_t(i)].Has(e.button.x, e.button.y)) box->focus = i;
        for (size_t i = 0; i < l.buttons.size(); ++i)
          if (l.buttons[i].Has(e.button.x, e.button.y)) press = int(i);
      }
      break;
    case SDL_QUIT:
      box->quitRequested = true;
      // Quitting has to end the box, so it presses the cancel button or, without one, the default
      // button.
      press = box->cancelButton >= 0 ? box->cancelButton : box->defaultButton;
      break;
    default: break;
  }
  // A negative cancelButton ends here too: Escape then does nothing.
  if (press < 0 || press >= int(box->buttons.size())) return false;
  box->focus = std::min(box->focus, count - 1);
  // The callback may refuse the press; the box then stays open and *pressed is left alone.
  if (box->onButton && !box->onButton(press, box)) return false;
  *pressed = press;
  return true;
}

int DialogBox_Run(DialogBox* box) {
  Window_AwaitDriver();
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return box->cancelButton;
  if (box->buttons.empty()) box->buttons.push_back("OK");
  // Without fields the buttons start at focus 0, so the default button's index is the focus as it
  // stands.
  box->focus = box->fields.empty() ? int(box->defaultButton) : 0;
  Surface s;
  if (!OpenSurface(*box, &s)) return box->cancelButton >= 0 ? box->cancelButton : box->defaultButton;
  // Remembered so that text input is switched off at the end only if it was off before.
  const bool textWasOn = SDL_IsTextInputActive();
  SDL_StartTextInput();
  std::vector<uint32_t> pixels;
  bool dirty = true;
  int pressed = -1;
  SDL_Event resize{};  // the game window's last size change, handed on afterwards
  auto show = [&] {
    DialogBox_Render(*box, s.width, s.height, &pixels, DIALOG_BOX_BACKDROP, FitFrame(&s) ? &s.under : nullptr);
    Present(s, pixels);
  };
  // A scripted box: shown its frames, then the answer takes its place.
  for (int frame = 0; frame < box->scriptedFrames; ++frame) show();
  // Any value but -1 skips the event loop; -2 becomes -1 at the return, so a scripted box reports
  // no button.
  if (box->scriptedFrames > 0) pressed = -2;
  while (pressed == -1) {
    if (dirty) {
      show();
      dirty = false;
    }
    SDL_Event e;
    // After a quarter of a second without an event the wait starts again, and nothing is redrawn
    // as dirty is still false.
    if (!SDL_WaitEventTimeout(&e, 250)) continue;
    if (e.type == SDL_WINDOWEVENT) {
      if (e.window.windowID == s.windowId) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !s.own) {
          s.width = e.window.data1;
          s.height = e.window.data2;
          // The loop has consumed this event, so the last one is kept for the code that follows
          // the size of the game window.
          resize = e;
        }
        // Closing the box's own window is handled as a quit, which also sets quitRequested and is
        // handed on below.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && s.own) e.type = SDL_QUIT;
        else {
          dirty = true;
          continue;
        }
      } else {
        // Window events of other windows are dropped.
        continue;
      }
    }
    int p = -1;
    if (DialogBox_HandleEvent(box, e, s.width, s.height, &p)) pressed = p;
    dirty = true;
  }
  if (!textWasOn) SDL_StopTextInput();
  if (s.own) SDL_DestroyWindow(s.own);
  // The type is 0 when no size change came. Events are pushed after the loop, or the box would
  // take them in again itself.
  if (resize.type) SDL_PushEvent(&resize);
  // The quit ended just the box; pushed again, it reaches the program's own event handling.
  if (box->quitRequested) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return std::max(pressed, -1);
}

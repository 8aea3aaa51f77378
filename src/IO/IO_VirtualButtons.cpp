// The table of 128 virtual buttons: screen rectangles in GUI coordinates
// that act as a key or a mouse button while a pointer is held inside them.
// Configured by options.ini, added by the virtual-key built-ins, saved with
// games and drawn as white boxes when visible.
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Base/IniFile.h"
#include "Base/Base_String.h"
#include "Buffer/Buffer_Class.h"
#include "Code/Code_Constant.h"
#include "Value/Value_Main.h"
#include "Graphics_API/Graphics_API_PixelState.h"
#include "IO/IO_ServiceInput.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics/Graphics_GUI.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "IO/IO_Input.h"
#include "IO/IO_InputInternal.h"
#include "IO/IO_InputState.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"

namespace {

// The step state shared with the rest of the input area; the pointers are read from it and the key
// and mouse flags written into it.
InputStep& IO_Step = VX_OWN(IO_Input).step;

constexpr int32_t VIRTUAL_BUTTON_MARKER = 851;
constexpr int32_t VIRTUAL_BUTTON_SLOTS = 128;
constexpr int32_t MASK_BITS = 32;  // slots 32 and up never answer a pointer
constexpr uint16_t IN_USE = 1;
constexpr uint16_t VISIBLE = 2;

struct VirtualButton {
  uint16_t flags;
  int16_t index;
  // The right and bottom edges are derived from the position and size and lie just outside the
  // rectangle. A key other than 0 takes precedence over the mouse button.
  int32_t left, top, right, bottom, width, height, u, v, key, button;
};

struct Table {
  int32_t count = 0;
  VirtualButton* slots = nullptr;
  char* texture = nullptr;
};
Table s;

// Keeps the low 32 bits, so an edge past the range wraps instead of being a signed overflow:
// 2147483647 + 1 gives -2147483648.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// A key or button name of options.ini: the value of the named constant,
// low 8 bits; 0 when there is no such constant.
int32_t ConstantByte(const char* name) {
  double value = 0;
  if (!Code_Constant_Find(name, &value)) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(value)) & 0xFF;
}

bool Prefix(const char* text, const char* prefix) { return strncasecmp(text, prefix, std::strlen(prefix)) == 0; }

// Resets the u, v and button fields too, so a caller that wants them set must do it afterwards.
// The slot must be valid and the table made.
void Fill(int slot, int32_t left, int32_t top, int32_t width, int32_t height, int32_t key) {
  VirtualButton& b = s.slots[slot];
  b.left = left;
  b.top = top;
  b.width = width;
  b.height = height;
  b.right = Wrap(int64_t(left) + width);
  b.bottom = Wrap(int64_t(top) + height);
  b.u = b.v = 0;
  b.key = key;
  b.button = 0;
  b.flags = IN_USE;
}

// Turns a button's state into step flags: the step it becomes held sets only pressed, later held
// steps set only down, and the step it is let go sets only released. Flags are set and never
// cleared, so what the real keyboard or mouse put there stays.
void Press(uint8_t* down, uint8_t* pressed, uint8_t* released, int at, bool held, bool changed) {
  if (held && changed) pressed[at] = 1;
  if (held && !changed) down[at] = 1;
  if (!held && changed) released[at] = 1;
}

// ---- The virtual-key built-ins' view of the table ----------------------------------------------

int HookFindFree() { return IO_FindFreeVirtualButton(); }
// The hooks check the slot themselves, so a slot outside the table, or a call before the table
// exists, does nothing.
void HookFill(int slot, const ServiceVirtualKey& k) {
  if (s.slots && slot >= 0 && slot < s.count) Fill(slot, k.left, k.top, k.width, k.height, k.key);
}
uint16_t HookFlags(int slot) { return s.slots && slot >= 0 && slot < s.count ? s.slots[slot].flags : 0; }
void HookSetFlags(int slot, uint16_t flags) {
  if (s.slots && slot >= 0 && slot < s.count) s.slots[slot].flags = flags;
}
void HookFree(int slot) { IO_FreeVirtualButton(slot); }
bool HookMouseFlag(MouseFlag which, int button, int device) {
  switch (which) {
    case MOUSE_PRESSED: return IO_MouseButtonPressed(button, device);
    case MOUSE_RELEASED: return IO_MouseButtonReleased(button, device);
    default: return IO_MouseButtonDown(button, device);
  }
}
int HookDeviceX(int d) { return IO_DeviceX(d); }
int HookDeviceY(int d) { return IO_DeviceY(d); }
// The room mapping yields both coordinates at once, so each of the two hooks works out the pair
// and returns its half.
float HookRoomX(int d) {
  float x = 0, y = 0;
  IO_DeviceRoomPosition(d, &x, &y);
  return x;
}
float HookRoomY(int d) {
  float x = 0, y = 0;
  IO_DeviceRoomPosition(d, &x, &y);
  return y;
}

}  // namespace

const ServiceInputHooks IO_ServiceHooks = {HookFindFree,  HookFill,    HookFlags,   HookSetFlags, HookFree,
                                           HookMouseFlag, HookDeviceX, HookDeviceY, HookRoomX,    HookRoomY};

// Calling it again keeps the table and its buttons, which lets the ini reader, IO_Init and a
// restore each ask for it in whatever order they run.
void IO_CreateVirtualButtons() {
  if (s.slots) return;
  s.count = VIRTUAL_BUTTON_SLOTS;
  s.slots = static_cast<VirtualButton*>(MEM_ALLOC(sizeof(VirtualButton) * VIRTUAL_BUTTON_SLOTS));
  std::memset(s.slots, 0, sizeof(VirtualButton) * VIRTUAL_BUTTON_SLOTS);
  for (int i = 0; i < VIRTUAL_BUTTON_SLOTS; ++i) s.slots[i].index = static_cast<int16_t>(i);
}

void IO_DestroyVirtualButtons() {
  MEM_FREE(s.slots);
  MEM_FREE(s.texture);
  // Clearing the pointer as well as the count lets IO_CreateVirtualButtons make a fresh table
  // later.
  s = {};
}

// Gives the lowest free slot. That matters because only the first 32 slots answer pointers.
int IO_FindFreeVirtualButton() {
  for (int i = 0; s.slots && i < s.count; ++i)
    if (s.slots[i].flags == 0) return i;
  return -1;
}

// Only the flags are cleared; the old rectangle stays until the slot is filled again, so readers
// must look at the flags first.
void IO_FreeVirtualButton(int slot) {
  if (s.slots && slot >= 0 && slot < s.count) s.slots[slot].flags = 0;
}

void IO_FreeAllVirtualButtons() {
  for (int i = 0; s.slots && i < s.count; ++i) s.slots[i].flags = 0;
}

void IO_ReadVirtualButtons(IniFile* ini) {
  if (!ini) return;
  // The game load reads options.ini before "IO Init": the table is made here
  // and IO_Init keeps it.
  IO_CreateVirtualButtons();
  const int count = ini->ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
  const char* texture = ini->ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", nullptr);
  MEM_FREE(s.texture);
  s.texture = texture ? String_Duplicate(texture) : nullptr;
  // Section i goes to the first free slot, which is not slot i when earlier buttons are still in
  // the table. Reading stops quietly when the table is full.
  for (int i = 0; i < count && i < VIRTUAL_BUTTON_SLOTS; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "IO_BUTTON_%d", i);
    const int slot = IO_FindFreeVirtualButton();
    if (slot < 0) break;
    const int32_t x = ini->ReadInt(section, "X", 0), y = ini->ReadInt(section, "Y", 0);
    const int32_t w = ini->ReadInt(section, "W", 0), h = ini->ReadInt(section, "H", 0);
    int32_t key = 0, button = 0;
    // A "VK_" name is looked up as a constant, and an "MB_" name or a leading blank means no key,
    // which leaves the BUTTON entry to decide. Otherwise the first character's code is the key,
    // without changing its case: "A" gives 65 and "a" gives 97.
    if (const char* k = ini->ReadString(section, "KEY", nullptr)) {
      if (Prefix(k, "VK_")) key = ConstantByte(k);
      else if (Prefix(k, "MB_") || std::isspace(static_cast<unsigned char>(*k))) key = 0;
      else key = static_cast<unsigned char>(*k);
    }
    if (const char* b = ini->ReadString(section, "BUTTON", nullptr)) {
      if (Prefix(b, "MB_")) button = ConstantByte(b);
    }
    Fill(slot, x, y, w, h, key & 0xFF);
    VirtualButton& vb = s.slots[slot];
    // These come after Fill, which has just set them to 0.
    vb.u = ini->ReadInt(section, "U", 0);
    vb.v = ini->ReadInt(section, "V", 0);
    vb.button = button;
  }
}

// Collects the slots under held pointers into a mask, one bit per slot, and compares it with the
// mask the previous call left in the step state. The difference tells a fresh press from a lasting
// hold, so a further call within one step would already see the press as a hold.
void IO_UpdateVirtualButtons() {
  if (!s.slots) return;
  const Matrix& m = GUI_WindowToGUIMatrix;
  uint32_t mask = 0;
  for (const PointerRecord& p : IO_Step.pointers) {
    // INT32_MIN has only the top bit set; a pointer without that bit in its flags holds no button.
    if (!(p.flags & INT32_MIN)) continue;
    const double x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    // The point is a row vector, so the shift sits in row 3 of the matrix. With a scale of 0.5 and
    // a shift of 10, x = 100 becomes 60.
    const double gxd = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
    const double gyd = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
    // Written as a negated "less than" so that NaN is skipped too, since it fails every
    // comparison. The limit of 2e9 lies below the int32_t maximum of 2147483647, which keeps the
    // casts below defined.
    if (!(std::fabs(gxd) < 2e9) || !(std::fabs(gyd) < 2e9)) continue;
    const int32_t gx = static_cast<int32_t>(gxd), gy = static_cast<int32_t>(gyd);
    for (int j = 0; j < s.count && j < MASK_BITS; ++j) {
      const VirtualButton& b = s.slots[j];
      // The left and top edges belong to the button, the right and bottom ones do not: left 10 and
      // width 20 answer 10 to 29, so adjoining buttons never share a point. Overlapping buttons
      // are all held by one pointer.
      if ((b.flags & IN_USE) && b.left <= gx && gx < b.right && b.top <= gy && gy < b.bottom) mask |= 1u << j;
    }
  }
  // With slots 0 and 1 held before (binary 011) and 1 and 2 now (110), the change is 101: slot 0
  // is released, slot 2 pressed and slot 1 stays down.
  const uint32_t changed = mask ^ IO_Step.virtualMask;
  for (int j = 0; j < s.count && j < MASK_BITS; ++j) {
    const VirtualButton& b = s.slots[j];
    // A slot freed while held drops out of the mask without a released flag.
    if (!(b.flags & IN_USE)) continue;
    const bool held = (mask >> j) & 1, ch = (changed >> j) & 1;
    // Keys and buttons outside the tables do nothing.
    if (b.key != 0) {
      if (IO_ValidKey(b.key)) Press(IO_Step.keyDown, IO_Step.keyPressed, IO_Step.keyReleased, b.key, held, ch);
    } else if (IO_ValidButton(b.button)) {
      // Mouse buttons count from 1 and the flag arrays from 0.
      Press(IO_Step.mouseDown, IO_Step.mousePressed, IO_Step.mouseReleased, b.button - 1, held, ch);
    }
  }
  IO_Step.virtualMask = mask;
}

void IO_DrawVirtualButtons() {
  if (!s.slots || !Graphics_DeviceExists) return;
  int visible = 0;
  for (int j = 0; j < s.count; ++j)
    if (s.slots[j].flags & VISIBLE) ++visible;
  if (visible == 0) return;
  // A negative GUI size means none was set, and the window's client size stands in for it. The
  // test for 0 below protects the divisions.
  const float gw = static_cast<float>(GUI_Settings.width >= 0 ? GUI_Settings.width : Window_ClientSize.width);
  const float gh = static_cast<float>(GUI_Settings.height >= 0 ? GUI_Settings.height : Window_ClientSize.height);
  if (gw <= 0 || gh <= 0) return;
  PixelState_Save();
  // Each box is two triangles, six vertices. The room asked for matches what the loop writes only
  // because both test the same VISIBLE flag, so the two tests must change together.
  auto* v = static_cast<Vertex24*>(Graphics_AllocVerts(4, nullptr, 24, visible * 6));
  int left = 0, top = 0, right = 0, bottom = 0;
  Window_GetAppSurfaceRect(&left, &top, &right, &bottom);
  const float ox = static_cast<float>(left), oy = static_cast<float>(top);
  // The left and top of the application surface serve as margins on both sides. In a window 1920
  // wide with left 240 the drawn width is 1440, and an edge at 180 of a GUI 720 wide lands at 180
  // / 720 * 1440 + 240 = 600.
  const float aw = static_cast<float>(Window_ClientSize.width) - 2 * ox;
  const float ah = static_cast<float>(Window_ClientSize.height) - 2 * oy;
  // When no vertices were given the loop is skipped, but the saved pixel state is still restored
  // below.
  for (int j = 0; v && j < s.count; ++j) {
    const VirtualButton& b = s.slots[j];
    if (!(b.flags & VISIBLE)) continue;
    const float l = b.left / gw * aw + ox, r = b.right / gw * aw + ox;
    const float t = b.top / gh * ah + oy, bt = b.bottom / gh * ah + oy;
    const float xs[6] = {l, r, r, r, l, l}, ys[6] = {t, t, bt, bt, bt, t};
    for (int k = 0; k < 6; ++k) *v++ = Vertex24{xs[k], ys[k], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
  }
  PixelState_Restore();
}

// Writes the marker, the slot count and then, for each slot, two 16-bit and ten 32-bit values,
// free slots included, so positions survive. IO_RestoreVirtualButtons reads the same order and
// types; change both together. Without a table the count is 0.
void IO_SaveVirtualButtons(IBuffer* buffer) {
  auto put = [buffer](int type, double d) {
    ScriptValue v = Value_MakeReal(d);
    buffer->Write(type, &v);
  };
  put(BUFFER_S32, VIRTUAL_BUTTON_MARKER);
  put(BUFFER_S32, s.slots ? s.count : 0);
  for (int j = 0; s.slots && j < s.count; ++j) {
    const VirtualButton& b = s.slots[j];
    put(BUFFER_S16, b.flags);
    put(BUFFER_S16, b.index);
    for (int32_t f : {b.left, b.top, b.right, b.bottom, b.width, b.height, b.u, b.v, b.key, b.button})
      put(BUFFER_S32, f);
  }
}

bool IO_RestoreVirtualButtons(IBuffer* buffer) {
  // Anything but a finite number reads as 0, which as a marker is refused and as flags leaves the
  // slot free.
  auto get = [buffer](int type) {
    ScriptValue v = Value_MakeUndefined();
    buffer->Read(type, &v);
    const double d = v.Kind() == VALUE_REAL ? v.real : 0.0;
    return std::isfinite(d) ? static_cast<int32_t>(static_cast<int64_t>(d)) : 0;
  };
  // The marker is tested before the table is made or touched, so a refused buffer leaves the
  // buttons as they were.
  if (get(BUFFER_S32) != VIRTUAL_BUTTON_MARKER) return false;
  IO_CreateVirtualButtons();
  // The table holds 128 slots; a save never writes more, and any beyond
  // them are left unread.
  int32_t count = get(BUFFER_S32);
  if (count < 0) count = 0;
  if (count > VIRTUAL_BUTTON_SLOTS) count = VIRTUAL_BUTTON_SLOTS;
  for (int j = 0; j < count; ++j) {
    VirtualButton& b = s.slots[j];
    b.flags = static_cast<uint16_t>(get(BUFFER_S16));
    get(BUFFER_S16);  // the index is the slot's own position
    // The same order as the list in IO_SaveVirtualButtons.
    int32_t* fields[] = {&b.left, &b.top, &b.right, &b.bottom, &b.width, &b.height, &b.u, &b.v, &b.key, &b.button};
    for (int32_t* f : fields) *f = get(BUFFER_S32);
  }
  return true;
}

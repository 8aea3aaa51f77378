/*
 * Keeps 3D models as lists of numbered drawing commands, reads and writes them as text, and draws
 * them by replaying the commands into recordings that later draws reuse. A model gets its index
 * from Model3D_Create, is filled by Model3D_AddCommand or Model3D_Read, and lives until it is
 * destroyed. The kSlots strings tie these steps together, saying how many values a kind uses and
 * which of them are integers. Model3D_Draw keeps one recording per texture argument, and clearing
 * a model frees its recordings along with its commands.
 */
#include "Graphics/Graphics_3D_Model.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Graphics/Graphics_3D.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Recorder.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {
// A null entry below modelCount is a destroyed model whose index can be handed out again. Entries
// from modelCount up to modelCapacity hold nothing meaningful and must not be read.
struct State {
  Model3D** models = nullptr;  // managed block
  int modelCount = 0;
  int modelCapacity = 0;
};
State s;

// Indexed by kind, one letter per value in order; c, b and n mark integers and the rest floats.
// Kind 3 is "fffcf": three floats, an integer colour at 3 and a float at 4, just as Replay reads
// them. A change here must be matched there.
const char* const kSlots[MODEL3D_KINDS] = {
    "k",          "",           "fff",        "fffcf",      "fffff",      "fffffcf",    "ffffff",     "ffffffcf",
    "ffffffff",   "ffffffffcf", "ffffffff",   "ffffffffbn", "ffffffffbn", "ffffffffn",  "ffffffff",   "ffffffff"};

bool IsInteger(char slot) { return slot == 'c' || slot == 'b' || slot == 'n'; }

void FreeRecordings(Model3D* m) {
  for (GraphicsRecorder* r = m->recordings; r;) {
    // The link is read before the recording that holds it is deleted.
    GraphicsRecorder* next = r->next;
    GraphicsRecorder_Delete(r);
    r = next;
  }
  // lastRecording must be reset too, since Model3D_Draw links the next recording through it.
  m->recordings = m->lastRecording = nullptr;
  m->recordingCount = 0;
}

// The command array itself and its capacity stay for reuse; only Model3D_Destroy frees it.
void ClearModel(Model3D* m) {
  for (int i = 0; i < m->count; ++i) MEM_FREE(m->commands[i]);
  m->count = 0;
  FreeRecordings(m);
}

// Grows the command array to hold at least n commands.
bool Reserve(Model3D* m, int64_t n) {
  if (n <= m->capacity) return true;
  // This cap of 67108864 commands also keeps the doubling below within the int32 capacity.
  if (n > (1 << 26)) return false;
  // Doubles from 32 until n fits: 33 commands give room for 64, and 1000 give 1024.
  int64_t cap = m->capacity > 0 ? m->capacity : 32;
  while (cap < n) cap *= 2;
  const size_t bytes = sizeof(Model3DCommand*) * static_cast<size_t>(cap);
  m->commands = static_cast<Model3DCommand**>(m->commands ? MEM_REALLOC(m->commands, bytes) : MEM_ALLOC(bytes));
  m->capacity = static_cast<int32_t>(cap);
  return true;
}

void Append(Model3D* m, int kind, const Model3DValue values[MODEL3D_VALUES]) {
  // The sum is made in 64 bits so that it cannot overflow. When Reserve refuses, the command is
  // dropped without a message.
  if (!Reserve(m, static_cast<int64_t>(m->count) + 1)) return;
  auto* c = static_cast<Model3DCommand*>(MEM_ALLOC(sizeof(Model3DCommand)));
  c->kind = kind;
  std::memcpy(c->values, values, sizeof c->values);
  m->commands[m->count++] = c;
}

// A parsed value to an integer field: truncated, out of range gives 0.
int32_t ToInteger(float f) {
  // Written as a negated range so that NaN, which fails both comparisons, also gives 0. 2.9
  // becomes 2 and -2.9 becomes -2, while 3e9 and -2147483648 itself give 0.
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return 0;
  return static_cast<int32_t>(f);
}

double Written(char slot, Model3DValue v) { return IsInteger(slot) ? static_cast<double>(v.i) : v.f; }

float F(const Model3DCommand* c, int n) { return c->values[n].f; }

void Replay(const Model3DCommand* c, TextureArgument texture, bool* usedDefault) {
  auto colour = [c](int n) { return static_cast<uint32_t>(c->values[n].i); };
  const int k = c->kind;
  // True for the kinds that carry no colour of their own: the even vertex kinds 2 to 8 and the
  // shapes 10 to 15. The flag is only ever raised here, so the caller must start it at false.
  if ((k >= 2 && k <= 8 && (k & 1) == 0) || (k >= 10 && k <= 15)) *usedDefault = true;
  switch (k) {
    // The kind of primitive is stored as a float and rounded with halves away from zero: 3.6 gives
    // 4 and -1.2 gives -1.
    case 0: D3D_PrimitiveBegin(ToInteger(F(c, 0) + (F(c, 0) >= 0 ? 0.5f : -0.5f)), texture); break;
    case 1: D3D_PrimitiveEnd(); break;
    case 2: D3D_Vertex(F(c, 0), F(c, 1), F(c, 2)); break;
    case 3: D3D_VertexColour(F(c, 0), F(c, 1), F(c, 2), colour(3), F(c, 4)); break;
    case 4: D3D_VertexTexture(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4)); break;
    case 5: D3D_VertexTextureColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), colour(5), F(c, 6)); break;
    case 6: D3D_VertexNormal(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5)); break;
    case 7:
      D3D_VertexNormalColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), colour(6), F(c, 7));
      break;
    case 8: D3D_VertexNormalTexture(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), F(c, 7)); break;
    case 9:
      D3D_VertexNormalTextureColour(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), F(c, 7),
                                    colour(8), F(c, 9));
      break;
    case 10: D3D_DrawBlock(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7)); break;
    case 11:
    case 12: {
      // Cylinder and cone take the same arguments, so one call serves both; values 8 and 9 are the
      // integer slots b and n.
      auto draw = k == 11 ? D3D_DrawCylinder : D3D_DrawCone;
      draw(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7), c->values[8].i != 0,
           c->values[9].i);
      break;
    }
    case 13:
      D3D_DrawEllipsoid(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7),
                        c->values[8].i);
      break;
    case 14: D3D_DrawWall(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7)); break;
    case 15: D3D_DrawFloor(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), texture, F(c, 6), F(c, 7)); break;
    // Model3D_Read stores kinds it does not know, so they can arrive here and are passed over.
    default: break;
  }
}
}  // namespace

// An unknown kind gives an empty string and not null, so callers can take its length without a
// test.
const char* Model3D_Slots(int kind) { return kind >= 0 && kind < MODEL3D_KINDS ? kSlots[kind] : ""; }

int Model3D_Create() {
  // The lowest free index is reused: with models 0, 1 and 2, destroying 1 makes the next create
  // return 1.
  int index = 0;
  while (index < s.modelCount && s.models[index]) ++index;
  if (index == s.modelCount) {
    if (s.modelCount >= s.modelCapacity) {
      const int cap = s.modelCount + 16;
      const size_t bytes = sizeof(Model3D*) * static_cast<size_t>(cap);
      s.models = static_cast<Model3D**>(s.models ? MEM_REALLOC(s.models, bytes) : MEM_ALLOC(bytes));
      s.modelCapacity = cap;
    }
    ++s.modelCount;
  }
  s.models[index] = new (MEM_ALLOC(sizeof(Model3D))) Model3D{};
  return index;
}

Model3D* Model3D_Get(int index) { return index >= 0 && index < s.modelCount ? s.models[index] : nullptr; }

void Model3D_Clear(int index) {
  if (Model3D* m = Model3D_Get(index)) ClearModel(m);
}

void Model3D_Destroy(int index) {
  Model3D* m = Model3D_Get(index);
  if (!m) return;
  // Must come before the array is freed, because the command pointers are read from it.
  ClearModel(m);
  MEM_FREE(m->commands);
  // No destructor runs for the object built with placement new, so Model3D must not gain members
  // that need one.
  MEM_FREE(m);
  s.models[index] = nullptr;
}

void Model3D_FreeAll() {
  for (int i = 0; i < s.modelCount; ++i) Model3D_Destroy(i);
  MEM_FREE(s.models);
  // Counts and pointer go back to zero together, so a later Model3D_Create starts a fresh table.
  s = {};
}

void Model3D_AddCommand(int index, int kind, const Model3DValue values[MODEL3D_VALUES]) {
  Model3D* m = Model3D_Get(index);
  if (!m || kind < 0 || kind >= MODEL3D_KINDS) return;
  // Only the values the kind uses are copied and the rest stay zero, so stray numbers from the
  // caller never reach the written text. Kind 2 takes the first three.
  Model3DValue v[MODEL3D_VALUES] = {};
  const size_t used = std::strlen(kSlots[kind]);
  for (size_t i = 0; i < used; ++i) v[i] = values[i];
  Append(m, kind, v);
}

char* Model3D_Write(int index, size_t* size) {
  const Model3D* m = Model3D_Get(index);
  if (!m) return nullptr;
  // A value takes at most 1 + 47 characters with %10.4f (|v| < 2^128).
  const size_t most = 32 + static_cast<size_t>(m->count) * (12 + MODEL3D_VALUES * 48 + 1);
  // The block comes from MEM_ALLOC and passes to the caller, who has to free it. The size reported
  // at the end leaves out the closing zero byte.
  char* text = static_cast<char*>(MEM_ALLOC(most));
  size_t at = static_cast<size_t>(std::snprintf(text, most, "100\n%d\n", m->count));
  for (int i = 0; i < m->count; ++i) {
    const Model3DCommand* c = m->commands[i];
    const char* slots = Model3D_Slots(c->kind);
    const size_t used = std::strlen(slots);
    at += static_cast<size_t>(std::snprintf(text + at, most - at, "%d", c->kind));
    // Unused values are written too, as floats, so each command line has the same number of
    // columns.
    for (int n = 0; n < MODEL3D_VALUES; ++n)
      at += static_cast<size_t>(
          std::snprintf(text + at, most - at, " %10.4f", static_cast<size_t>(n) < used ? Written(slots[n], c->values[n])
                                                                                        : static_cast<double>(c->values[n].f)));
    at += static_cast<size_t>(std::snprintf(text + at, most - at, "\n"));
  }
  *size = at;
  return text;
}

bool Model3D_ReadLine(const uint8_t* data, size_t size, size_t* position, char* buf, size_t bufSize) {
  // A run of end characters counts as one, so blank lines vanish and "\r\n" needs no special case:
  // "100\r\n\r\n2" gives "100" and then "2".
  auto isEnd = [](uint8_t b) { return b == '\n' || b == '\r' || b == 0; };
  size_t p = *position;
  while (p < size && isEnd(data[p])) ++p;
  const size_t start = p;
  while (p < size && !isEnd(data[p])) ++p;
  *position = p;
  if (p == start || bufSize == 0) return false;
  // A line too long for the buffer is cut, but the position has already moved past all of it, so
  // its tail is not taken for the next line.
  const size_t n = p - start < bufSize - 1 ? p - start : bufSize - 1;
  std::memcpy(buf, data + start, n);
  buf[n] = '\0';
  return true;
}

bool Model3D_Read(int index, const uint8_t* data, size_t size) {
  Model3D* m = Model3D_Get(index);
  if (!m) return false;
  // Cleared before anything is checked, so a failed read leaves the model empty and not with its
  // old commands.
  ClearModel(m);
  char line[1024];
  size_t position = 0;
  if (!data || !Model3D_ReadLine(data, size, &position, line, sizeof line) || std::strcmp(line, "100") != 0) {
    rel_csol.Output("d3d_model_load - not a model file (the first line is not 100)\n");
    return false;
  }
  int count = 0;
  if (Model3D_ReadLine(data, size, &position, line, sizeof line) && std::sscanf(line, "%d", &count) != 1) count = 0;
  // A missing, unreadable or zero count is accepted as an empty model, not as a failure.
  if (count < 1) return true;
  // Every command takes a line of at least one character and its end.
  if (static_cast<uint64_t>(count) > (size - position) / 2 + 1 || !Reserve(m, count)) {
    // The size test runs before Reserve, so an absurd count claims no memory: with 100 bytes left,
    // 51 commands pass and 52 are refused.
    rel_csol.Output("d3d_model_load - the file cannot hold its %d commands\n", count);
    return false;
  }
  // Declared outside the loop, and sscanf leaves unmatched entries alone, so a line with fewer
  // numbers keeps those of the line before it. kind, in contrast, starts at 0 for each line.
  float values[MODEL3D_VALUES] = {};
  for (int i = 0; i < count; ++i) {
    if (!Model3D_ReadLine(data, size, &position, line, sizeof line)) {
      rel_csol.Output("d3d_model_load - the file ends after %d of its %d commands\n", i, count);
      ClearModel(m);
      return false;
    }
    int kind = 0;
    std::sscanf(line, "%d %f %f %f %f %f %f %f %f %f %f", &kind, &values[0], &values[1], &values[2], &values[3],
                &values[4], &values[5], &values[6], &values[7], &values[8], &values[9]);
    Model3DValue v[MODEL3D_VALUES];
    const char* slots = Model3D_Slots(kind);
    const size_t used = std::strlen(slots);
    for (int n = 0; n < MODEL3D_VALUES; ++n) {
      // The text holds integers as decimals, so "255.0000" in a colour slot becomes the integer
      // 255. An unknown kind has no slots and keeps its values as floats.
      if (static_cast<size_t>(n) < used && IsInteger(slots[n])) v[n].i = ToInteger(values[n]);
      else v[n].f = values[n];
    }
    Append(m, kind, v);
  }
  return true;
}

bool Model3D_Load(int index, const uint8_t* data, size_t size) {
  Model3D* m = Model3D_Get(index);
  if (!m) return false;
  // Missing data empties the model here without the console message that Model3D_Read would print.
  if (!data) {
    ClearModel(m);
    return false;
  }
  return Model3D_Read(index, data, size);
}

void Model3D_Draw(int index, float x, float y, float z, TextureArgument texture) {
  Model3D* m = Model3D_Get(index);
  if (!m) return;
  // The lowest bit is cleared because recordings use it to tell draw-colour vertices from explicit
  // ones: 0xFFFFFF becomes 0xFFFFFE.
  const uint32_t colour = Draw_State.colour & ~1u;
  for (GraphicsRecorder* r = m->recordings; r; r = r->next) {
    if (r->textureArgument != texture) continue;
    // A changed draw colour alters the existing recording in place, so the commands are not
    // replayed.
    if (r->colourMark != colour) r->Recolour(colour);
    r->Draw(x, y, z);
    return;
  }
  GraphicsRecorder* r = GraphicsRecorder_New();
  r->colourMark = colour;
  r->textureArgument = texture;
  r->texture = TextureArgument_GetDeviceTexture(texture);
  if (m->lastRecording) m->lastRecording->next = r;
  else m->recordings = r;
  m->lastRecording = r;
  ++m->recordingCount;
  // While r is open the replayed primitives go into it. The recording that was open before is put
  // back afterwards, so a model can be drawn while another recording is being made.
  GraphicsRecorder* previous = Graphics_SetOpenRecording(r);
  bool usedDefault = false;
  for (int i = 0; i < m->count; ++i) Replay(m->commands[i], texture, &usedDefault);
  Graphics_SetOpenRecording(previous);
  // 0 marks a recording in which no replayed command took the draw colour.
  if (!usedDefault) r->colourMark = 0;
  r->Draw(x, y, z);
}

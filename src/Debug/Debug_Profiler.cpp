// The profiler's call tree, frame totals, history, dump file and debugger
// payload. Every block comes from the memory manager; nothing is allocated
// per section once the tree has its shape.
#include "Debug/Debug_Profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Base_String.h"
#include "Code/Code_Function.h"
#include "Code/Code_Record.h"
#include "Code/VM_Exec.h"
#include "Debug/Debug_Wire.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Services.h"
#include "Data/Data_Image.h"

int64_t Profiler_LastOverhead = 0;

namespace {

constexpr int32_t kMarkerStart = 10, kMarkerGrowth = 10, kNodeStart = 128, kHistoryStart = 32768;

const char* const kLabels[PROFILER_SECTION_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame",
};

const char* const kPlatforms[16] = {"Win32", "MacOSX",         "PSP",  "iOS", "Android", "Symbian", "Linux", "WindowsPhone",
                                    "Tizen", "Windows8Native", "WiiU", "3DS", "PSVita",  "BB10",    "PS4",   "XboxOne"};

struct Profiler {
  uint64_t overhead = 0;
  ProfileMarker* markers = nullptr;
  int32_t markerCount = 0, markerCapacity = 0;
  ProfileNode* nodes = nullptr;
  int32_t nodeCount = 0, nodeCapacity = 0;
  bool initialised = false, enabled = false, paused = false, inFrame = false, history = false, dump = false;
  char* dumpFile = nullptr;
  bool dumpAsGiven = false;  // a name with a folder: opened where it says
  uint64_t dumpTimerStart = 0;
  const char** scriptNames = nullptr;
  int32_t scriptNameCount = 0;
  int32_t dumpInterval = 0;
  int32_t frameCount = 0;
  uint64_t frameStart = 0, totalFrameTime = 0, totalFramePeriod = 0, stepStart = 0, totalStepTime = 0, frameStepTime = 0;
  int32_t currentNode = 0;
  uint32_t* historyWords = nullptr;
  int32_t historyCapacity = 0, historyCount = 0;
};
Profiler g_p;

uint64_t Now() { return static_cast<uint64_t>(Debug_Now()); }

uint32_t Key(int group, int id) { return uint32_t(group) << 28 | (uint32_t(id) & 0x0FFFFFFFu); }
int32_t KeyGroup(uint32_t key) { return int32_t(key >> 28); }
int32_t KeyId(uint32_t key) { return int32_t(key & 0x0FFFFFFFu); }
uint32_t IdWord(uint32_t key) { return uint32_t(KeyGroup(key)) * 100000u + uint32_t(KeyId(key)); }

void AddRoot() {
  g_p.nodeCount = 0;
  ProfileNode root{0, 0, 0, -1, -1, 0};
  g_p.currentNode = 0;
  g_p.nodes[g_p.nodeCount++] = root;
}

void PushMarker(int group, int id, int32_t node) {
  if (g_p.markerCount >= g_p.markerCapacity) {
    const int32_t capacity = g_p.markerCapacity + kMarkerGrowth;
    auto* grown = static_cast<ProfileMarker*>(MEM_ALLOC(sizeof(ProfileMarker) * size_t(capacity)));
    if (g_p.markers) std::memcpy(grown, g_p.markers, sizeof(ProfileMarker) * size_t(g_p.markerCount));
    MEM_FREE(g_p.markers);
    g_p.markers = grown;
    g_p.markerCapacity = capacity;
  }
  g_p.markers[g_p.markerCount++] = ProfileMarker{group, id, node, 0};
}

void AppendHistory() {
  const int32_t n = g_p.nodeCount;
  const int64_t need = int64_t(g_p.historyCount) + 3 * int64_t(n) + 3;
  if (need > g_p.historyCapacity) {
    int64_t capacity = std::max<int64_t>(g_p.historyCapacity, 1);
    while (capacity < need) capacity *= 2;
    MEM_SETLENGTH(&g_p.historyWords, size_t(capacity) * sizeof(uint32_t));
    g_p.historyCapacity = int32_t(capacity);
  }
  uint32_t* w = g_p.historyWords + g_p.historyCount;
  const uint64_t frameTime = Now() - g_p.overhead - g_p.frameStart;
  *w++ = uint32_t(frameTime);
  *w++ = uint32_t(g_p.frameStepTime);
  *w++ = uint32_t(n);
  if (n > 1) {
    for (int32_t i = 0; i < n; ++i) {
      ProfileNode& node = g_p.nodes[i];
      *w++ = IdWord(node.key);
      *w++ = node.frameTime;
      node.frameTime = 0;
      *w++ = (uint32_t(node.nextSibling) & 0xFFFFu) << 16 | (uint32_t(node.firstChild) & 0xFFFFu);
    }
  }
  g_p.historyCount = int32_t(w - g_p.historyWords);
}

void WriteLine(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteLine(FILE* f, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, 1023, format, args);
  va_end(args);
  std::fputs(line, f);
  std::fputc('\n', f);
}

struct DumpRow {
  uint32_t key;
  uint64_t calls, total;
};

void RowName(const DumpRow& row, char* out, size_t size) {
  const int32_t group = KeyGroup(row.key), id = KeyId(row.key);
  const char* name = nullptr;
  if (group == PROFILER_GROUP_SECTION) {
    std::snprintf(out, size, "[%s]", Profiler_SectionLabel(id) ? Profiler_SectionLabel(id) : "<?>");
    return;
  }
  if (group == PROFILER_GROUP_CODE && id < g_p.scriptNameCount) name = g_p.scriptNames[id];
  if (group == PROFILER_GROUP_BUILTIN && id < Code_Function_Count && Code_Function_Table)
    name = Code_Function_Table[id].name;
  std::snprintf(out, size, "%s", name ? name : "<?>");
}

void BuildScriptNames() {
  if (g_p.scriptNames) return;
  g_p.scriptNameCount = std::max(Code_Count, 0);
  g_p.scriptNames = static_cast<const char**>(MEM_ALLOC(sizeof(char*) * size_t(g_p.scriptNameCount + 1)));
  for (CCode* c = Code_List; c; c = c->m_next)
    if (c->m_index >= 0 && c->m_index < g_p.scriptNameCount) g_p.scriptNames[c->m_index] = c->m_name;
}

// A quotient that is 0 where the divisor is.
float Per(float value, float count) { return count != 0.0f ? value / count : 0.0f; }

}  // namespace

const char* Profiler_SectionLabel(int id) { return id >= 0 && id < PROFILER_SECTION_COUNT ? kLabels[id] : nullptr; }

ProfilerView Profiler_View() {
  return ProfilerView{g_p.initialised, g_p.enabled,        g_p.paused,        g_p.inFrame,       g_p.history,
                      g_p.dump,        g_p.frameCount,     g_p.overhead,      g_p.totalFrameTime, g_p.totalFramePeriod,
                      g_p.totalStepTime, g_p.frameStepTime, g_p.nodeCount,    g_p.markerCount,   g_p.currentNode,
                      g_p.historyCount, g_p.nodes,          g_p.historyWords,  g_p.dumpFile};
}

void Profiler_Init(const char* dumpFile, int32_t intervalSeconds) {
  if (g_p.initialised) Profiler_Shutdown();
  g_p = Profiler{};
  g_p.dump = dumpFile != nullptr;
  g_p.history = dumpFile == nullptr;
  g_p.initialised = true;
  g_p.dumpInterval = intervalSeconds;
  g_p.markerCapacity = kMarkerStart;
  g_p.markers = static_cast<ProfileMarker*>(MEM_ALLOC(sizeof(ProfileMarker) * kMarkerStart));
  g_p.nodeCapacity = kNodeStart;
  g_p.nodes = static_cast<ProfileNode*>(MEM_ALLOC(sizeof(ProfileNode) * kNodeStart));
  Profiler_SetSampling(false);
  VM_SetProfiler(VMProfilerHooks{&Profiler_Sampling, Profiler_Begin, Profiler_End});
  Profiler_SetProbe(Profiler_Begin, Profiler_End);
  AddRoot();
  if (g_p.history) {
    g_p.historyCapacity = kHistoryStart;
    g_p.historyWords = static_cast<uint32_t*>(MEM_ALLOC(sizeof(uint32_t) * kHistoryStart));
  }
  if (g_p.dump) {
    g_p.enabled = true;
    // A bare name lands in the save area (a refused one leaves no file to
    // write: each dump then says so); a name with a folder part is the
    // user's own path, opened as given (relative to the current folder).
    char path[LOADSAVE_PATH_SIZE];
    g_p.dumpAsGiven = std::strpbrk(dumpFile, "/\\") != nullptr;
    if (g_p.dumpAsGiven) g_p.dumpFile = String_Duplicate(dumpFile);
    else if (LoadSave_SavePath(path, sizeof path, dumpFile)) g_p.dumpFile = String_Duplicate(path);
  }
}

void Profiler_Shutdown() {
  Profiler_SetSampling(false);
  if (!g_p.initialised) return;
  MEM_FREE(g_p.markers);
  MEM_FREE(g_p.nodes);
  MEM_FREE(g_p.historyWords);
  MEM_FREE(g_p.scriptNames);
  MEM_FREE(g_p.dumpFile);
  g_p = Profiler{};
}

// Made on first need: a debugger can ask before anything set the profiler up.
static bool EnsureInitialised() {
  if (!g_p.initialised) Profiler_Init(nullptr, 0);
  return true;
}

void Profiler_Reset() {
  if (!g_p.initialised) return;
  g_p.frameCount = 0;
  g_p.totalFrameTime = g_p.totalStepTime = g_p.totalFramePeriod = 0;
  g_p.markerCount = 0;
  AddRoot();
}

void Profiler_SetEnabled(bool on) {
  if (on) EnsureInitialised();
  g_p.enabled = on && g_p.initialised;
  if (!on) Profiler_SetSampling(false);
}

void Profiler_SetPaused(bool paused) {
  g_p.paused = paused;
  if (paused) Profiler_SetSampling(false);
}

void Profiler_FrameStart() {
  if (!g_p.initialised || !g_p.enabled || g_p.paused) {
    Profiler_SetSampling(false);
    g_p.frameStart = 0;
    return;
  }
  Profiler_SetSampling(true);
  g_p.inFrame = true;
  Profiler_LastOverhead = int64_t(g_p.overhead);
  g_p.overhead = 0;
  g_p.markerCount = 0;
  g_p.currentNode = 0;
  // A frame without a step (the game held) has no step time of its own.
  g_p.frameStepTime = 0;
  const uint64_t now = Now();
  if (g_p.frameStart != 0) g_p.totalFramePeriod += now - g_p.frameStart;
  g_p.frameStart = now;
}

int32_t Profiler_FindChild(int group, int id) {
  const uint32_t key = Key(group, id);
  ProfileNode* nodes = g_p.nodes;
  int32_t last = -1;
  for (int32_t k = nodes[g_p.currentNode].firstChild; k >= 0; k = nodes[k].nextSibling) {
    if (nodes[k].key == key) return k;
    last = k;
  }
  if (g_p.nodeCount >= g_p.nodeCapacity - 1) {
    g_p.nodeCapacity *= 2;
    MEM_SETLENGTH(&g_p.nodes, sizeof(ProfileNode) * size_t(g_p.nodeCapacity));
    nodes = g_p.nodes;
  }
  const int32_t index = g_p.nodeCount++;
  nodes[index] = ProfileNode{key, 0, 0, -1, -1, 0};
  if (last < 0)
    nodes[g_p.currentNode].firstChild = index;
  else
    nodes[last].nextSibling = index;
  return index;
}

void Profiler_Begin(int group, int id) {
  if (!g_p.initialised) return;
  const uint64_t t0 = Now();
  const int32_t node = Profiler_FindChild(group, id);
  g_p.currentNode = node;
  PushMarker(group, id, node);
  const uint64_t t1 = Now();
  g_p.overhead += t1 - t0;
  g_p.markers[g_p.markerCount - 1].start = t1 - g_p.overhead;
}

void Profiler_End() {
  if (!g_p.initialised || g_p.markerCount == 0) return;
  const uint64_t now = Now();
  const ProfileMarker m = g_p.markers[--g_p.markerCount];
  const uint32_t elapsed = uint32_t((now - g_p.overhead) - m.start);
  ProfileNode& node = g_p.nodes[m.node];
  node.calls += 1;
  node.total += elapsed;
  node.frameTime += elapsed;
  g_p.currentNode = g_p.markerCount > 0 ? g_p.markers[g_p.markerCount - 1].node : 0;
}

void Profiler_BeginStep() {
  if (!Profiler_Sampling) return;
  g_p.stepStart = Now() - g_p.overhead;
  g_p.frameStepTime = 0;
  Profiler_Begin(PROFILER_GROUP_SECTION, PROFILER_DO_A_STEP);
}

void Profiler_EndStep() {
  if (!Profiler_Sampling) return;
  Profiler_End();
  const uint64_t step = Now() - g_p.overhead - g_p.stepStart;
  g_p.totalStepTime += step;
  g_p.frameStepTime = step;
}

void Profiler_FrameEnd() {
  g_p.inFrame = false;
  if (!Profiler_Sampling) return;
  g_p.frameCount += 1;
  const uint64_t now = Now();
  g_p.totalFrameTime += now - g_p.overhead - g_p.frameStart;
  if (g_p.history) AppendHistory();
  if (g_p.dump && g_p.dumpInterval >= 1) {
    if (g_p.dumpTimerStart == 0) g_p.dumpTimerStart = now;
    if (now - g_p.dumpTimerStart > uint64_t(g_p.dumpInterval) * 1000000u) {
      Profiler_Dump();
      g_p.dumpTimerStart = now;
    }
  }
}

void Profiler_Dump() {
  const char* name = g_p.dumpFile;
  dbg_csol.Output("Dumping profile data to %s\n", name ? name : "");
  // The table is made in memory and written whole: through the save area
  // (which makes the folders it needs) or to the path as given.
  char* text = nullptr;
  size_t textSize = 0;
  FILE* f = name ? open_memstream(&text, &textSize) : nullptr;
  if (!f) {
    dbg_csol.Output("...FAILED to open file\n");
    return;
  }
  BuildScriptNames();
  const float frames = float(g_p.frameCount);
  const float totalMs = float(double(g_p.totalFrameTime) / 1000.0);
  const float averageMs = Per(totalMs, frames);
  const float averageStepMs = Per(float(double(g_p.totalStepTime) / 1000.0), frames);

  auto* rows = static_cast<DumpRow*>(MEM_ALLOC(sizeof(DumpRow) * size_t(std::max(g_p.nodeCount, 1))));
  int32_t rowCount = 0;
  for (int32_t i = 1; i < g_p.nodeCount; ++i) {
    const ProfileNode& node = g_p.nodes[i];
    int32_t r = 0;
    while (r < rowCount && rows[r].key != node.key) ++r;
    if (r == rowCount) rows[rowCount++] = DumpRow{node.key, 0, 0};
    rows[r].calls += node.calls;
    rows[r].total += node.total;
  }
  std::stable_sort(rows, rows + rowCount, [](const DumpRow& a, const DumpRow& b) { return a.total > b.total; });

  const int os = Platform_GetOSType();
  WriteLine(f, "%s (%s)\n", DataFilePath ? DataFilePath : "", os >= 0 && os < 16 ? kPlatforms[os] : "?");
  WriteLine(f, "%-30s %d", "Frame Count:", g_p.frameCount);
  WriteLine(f, "%-30s %d", "Frame total ms:", int(totalMs));
  WriteLine(f, "%-30s %.2f", "Average frame time(ms):", double(averageMs));
  WriteLine(f, "%-30s %.2f", "Average step time(ms):", double(averageStepMs));
  WriteLine(f, "%s", "");
  WriteLine(f, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
  for (int32_t r = 0; r < rowCount; ++r) {
    char rowName[256];
    RowName(rows[r], rowName, sizeof rowName);
    const float perFrame = Per(float(rows[r].total), frames) * 0.001f;
    const float perCall = Per(float(rows[r].total), float(rows[r].calls)) * 0.001f;
    const float callsPerFrame = Per(float(rows[r].calls), frames);
    WriteLine(f, "%-50s %-12.3f %-12.3f %.3f", rowName, double(perFrame), double(perCall), double(callsPerFrame));
  }
  std::fclose(f);
  MEM_FREE(rows);
  // Through the file road; a failure is said once, with its reason.
  FileRoadError err;
  char path[LOADSAVE_PATH_SIZE];
  std::string full;
  if (g_p.dumpAsGiven) full = LoadSave_FullPath(name);
  else if (LoadSave_SavePath(path, sizeof path, name)) full = path;
  if (full.empty()) err.Set(name, 0, "the name is not allowed");
  if (full.empty() ||
      !FileRoad_Write(full, LoadSave_AreaOf(full), text, textSize, g_p.dumpAsGiven ? 0u : unsigned(FileWriter::kMakeFolders), &err))
    dbg_csol.Output("...FAILED to open file: %s\n", err.Reason().c_str());
  std::free(text);
}

void Profiler_DumpAtExit() {
  if (g_p.initialised && g_p.dump && g_p.dumpFile) Profiler_Dump();
}

void Profiler_WriteToBuffer(IBuffer* buffer) {
  DebugWriter w(buffer);
  if (!g_p.initialised || g_p.inFrame || g_p.frameCount == 0) {
    w.S32(0);
    return;
  }
  w.S32(g_p.frameCount);
  w.F32(float(double(g_p.totalFrameTime) / 1000.0));
  w.F32(float(double(g_p.totalStepTime) / 1000.0));
  w.F32(float(double(g_p.totalFramePeriod) / 1000.0));
  w.S32(g_p.nodeCount);
  if (g_p.nodeCount > 1) {
    for (int32_t i = 0; i < g_p.nodeCount; ++i) {
      const ProfileNode& n = g_p.nodes[i];
      w.U32(IdWord(n.key));
      w.U32(uint32_t(n.calls));
      w.U32(uint32_t(n.total));
      w.S32(n.firstChild);
      w.S32(n.nextSibling);
    }
  }
  w.U32(g_p.history ? 1u : 0u);
  if (g_p.history) {
    w.Bytes(g_p.historyWords, int64_t(g_p.historyCount) * 4);
    g_p.historyCount = 0;
  }
  Profiler_Reset();
}

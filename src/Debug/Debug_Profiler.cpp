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

// Measures nested sections and reports them as a text table or as a debugger packet.
// Profiler_FrameStart turns sampling on and empties the marker stack; Profiler_Begin steps down
// the tree and pushes a marker, Profiler_End pops it and adds the time to its node, and
// Profiler_FrameEnd adds up the frame. A Begin and its End therefore belong in the same frame. All
// state sits in one record, where markers and tree links are indices because the node array can
// move when it grows. Profiler_Init chooses between a history for the debugger and a dump file.
AreaState<ProfilerShared, "Debug"> Debug_ProfilerState;

namespace {

constexpr int32_t kMarkerStart = 10, kMarkerGrowth = 10, kNodeStart = 128, kHistoryStart = 32768;

// Indexed by section id, so the order of the labels must follow the order of the section
// constants.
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
Profiler s;

uint64_t Now() { return static_cast<uint64_t>(Debug_Now()); }

// The group gets the top 4 bits and the id the lower 28, so groups must stay below 16 for KeyGroup
// to give them back.
uint32_t Key(int group, int id) { return uint32_t(group) << 28 | (uint32_t(id) & 0x0FFFFFFFu); }
int32_t KeyGroup(uint32_t key) { return int32_t(key >> 28); }
int32_t KeyId(uint32_t key) { return int32_t(key & 0x0FFFFFFFu); }
// The decimal form used in the history and the debugger payload: group 2, id 37 becomes 200037.
// Group and id can be told apart again while ids stay below 100000.
uint32_t IdWord(uint32_t key) { return uint32_t(KeyGroup(key)) * 100000u + uint32_t(KeyId(key)); }

void AddRoot() {
  s.nodeCount = 0;
  ProfileNode root{0, 0, 0, -1, -1, 0};
  s.currentNode = 0;
  s.nodes[s.nodeCount++] = root;
}

void PushMarker(int group, int id, int32_t node) {
  if (s.markerCount >= s.markerCapacity) {
    const int32_t capacity = s.markerCapacity + kMarkerGrowth;
    auto* grown = static_cast<ProfileMarker*>(MEM_ALLOC(sizeof(ProfileMarker) * size_t(capacity)));
    if (s.markers) std::memcpy(grown, s.markers, sizeof(ProfileMarker) * size_t(s.markerCount));
    MEM_FREE(s.markers);
    s.markers = grown;
    s.markerCapacity = capacity;
  }
  s.markers[s.markerCount++] = ProfileMarker{group, id, node, 0};
}

// Adds one record: frame time, step time and node count, then three words per node if there is
// more than the root. A frame with 4 nodes takes 3 + 12 = 15 words.
void AppendHistory() {
  const int32_t n = s.nodeCount;
  const int64_t need = int64_t(s.historyCount) + 3 * int64_t(n) + 3;
  if (need > s.historyCapacity) {
    int64_t capacity = std::max<int64_t>(s.historyCapacity, 1);
    while (capacity < need) capacity *= 2;
    MEM_SETLENGTH(&s.historyWords, size_t(capacity) * sizeof(uint32_t));
    s.historyCapacity = int32_t(capacity);
  }
  // Taken after the growth above, since resizing may move the block.
  uint32_t* w = s.historyWords + s.historyCount;
  const uint64_t frameTime = Now() - s.overhead - s.frameStart;
  *w++ = uint32_t(frameTime);
  *w++ = uint32_t(s.frameStepTime);
  *w++ = uint32_t(n);
  if (n > 1) {
    for (int32_t i = 0; i < n; ++i) {
      ProfileNode& node = s.nodes[i];
      *w++ = IdWord(node.key);
      *w++ = node.frameTime;
      // The per-frame time starts again from 0 for the next record, while calls and total keep
      // growing until a reset.
      node.frameTime = 0;
      *w++ = (uint32_t(node.nextSibling) & 0xFFFFu) << 16 | (uint32_t(node.firstChild) & 0xFFFFu);
    }
  }
  s.historyCount = int32_t(w - s.historyWords);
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
  if (group == PROFILER_GROUP_CODE && id < s.scriptNameCount) name = s.scriptNames[id];
  if (group == PROFILER_GROUP_BUILTIN && id < Code_Function_Count && Code_Function_Table)
    name = Code_Function_Table[id].name;
  std::snprintf(out, size, "%s", name ? name : "<?>");
}

// Built once and kept until Profiler_Shutdown. The array is owned here but the names in it belong
// to the code entries, so just the array is freed.
void BuildScriptNames() {
  if (s.scriptNames) return;
  s.scriptNameCount = std::max(Code_Count, 0);
  s.scriptNames = static_cast<const char**>(MEM_ALLOC(sizeof(char*) * size_t(s.scriptNameCount + 1)));
  for (CCode* c = Code_List; c; c = c->m_next)
    if (c->m_index >= 0 && c->m_index < s.scriptNameCount) s.scriptNames[c->m_index] = c->m_name;
}

// A quotient that is 0 where the divisor is.
float Per(float value, float count) { return count != 0.0f ? value / count : 0.0f; }

}  // namespace

const char* Profiler_SectionLabel(int id) { return id >= 0 && id < PROFILER_SECTION_COUNT ? kLabels[id] : nullptr; }

ProfilerView Profiler_View() {
  return ProfilerView{s.initialised, s.enabled,        s.paused,        s.inFrame,       s.history,
                      s.dump,        s.frameCount,     s.overhead,      s.totalFrameTime, s.totalFramePeriod,
                      s.totalStepTime, s.frameStepTime, s.nodeCount,    s.markerCount,   s.currentNode,
                      s.historyCount, s.nodes,          s.historyWords,  s.dumpFile};
}

// Sets up afresh, shutting down an earlier setup first. Sampling stays off until the next
// Profiler_FrameStart, even with a dump file, so the hooks installed here do not start measuring
// in the middle of a frame.
void Profiler_Init(const char* dumpFile, int32_t intervalSeconds) {
  if (s.initialised) Profiler_Shutdown();
  s = {};
  s.dump = dumpFile != nullptr;
  s.history = dumpFile == nullptr;
  s.initialised = true;
  s.dumpInterval = intervalSeconds;
  s.markerCapacity = kMarkerStart;
  s.markers = static_cast<ProfileMarker*>(MEM_ALLOC(sizeof(ProfileMarker) * kMarkerStart));
  s.nodeCapacity = kNodeStart;
  s.nodes = static_cast<ProfileNode*>(MEM_ALLOC(sizeof(ProfileNode) * kNodeStart));
  Profiler_SetSampling(false);
  VM_SetProfiler(VMProfilerHooks{&Profiler_Sampling, Profiler_Begin, Profiler_End});
  Profiler_SetProbe(Profiler_Begin, Profiler_End);
  AddRoot();
  if (s.history) {
    s.historyCapacity = kHistoryStart;
    s.historyWords = static_cast<uint32_t*>(MEM_ALLOC(sizeof(uint32_t) * kHistoryStart));
  }
  if (s.dump) {
    s.enabled = true;
    // A bare name lands in the save area (a refused one leaves no file to
    // write: each dump then says so); a name with a folder part is the
    // user's own path, opened as given (relative to the current folder).
    char path[LOADSAVE_PATH_SIZE];
    s.dumpAsGiven = std::strpbrk(dumpFile, "/\\") != nullptr;
    if (s.dumpAsGiven) s.dumpFile = String_Duplicate(dumpFile);
    else if (LoadSave_SavePath(path, sizeof path, dumpFile)) s.dumpFile = String_Duplicate(path);
  }
}

void Profiler_Shutdown() {
  // Sampling goes off before the blocks are freed. The hooks stay installed, but Profiler_Begin
  // and Profiler_End return at once when the cleared record says it is not initialised.
  Profiler_SetSampling(false);
  if (!s.initialised) return;
  MEM_FREE(s.markers);
  MEM_FREE(s.nodes);
  MEM_FREE(s.historyWords);
  MEM_FREE(s.scriptNames);
  MEM_FREE(s.dumpFile);
  s = {};
}

// Made on first need: a debugger can ask before anything set the profiler up.
static bool EnsureInitialised() {
  if (!s.initialised) Profiler_Init(nullptr, 0);
  return true;
}

// Forgets what was measured but keeps the blocks and the enabled and paused state. The markers
// must go along with the nodes, because they hold indices into the old tree.
void Profiler_Reset() {
  if (!s.initialised) return;
  s.frameCount = 0;
  s.totalFrameTime = s.totalStepTime = s.totalFramePeriod = 0;
  s.markerCount = 0;
  AddRoot();
}

// Turning on takes effect at the next Profiler_FrameStart, so a frame is measured from its
// beginning. Turning off stops sampling at once, and the frame under way is not counted.
void Profiler_SetEnabled(bool on) {
  if (on) EnsureInitialised();
  s.enabled = on && s.initialised;
  if (!on) Profiler_SetSampling(false);
}

void Profiler_SetPaused(bool paused) {
  s.paused = paused;
  if (paused) Profiler_SetSampling(false);
}

void Profiler_FrameStart() {
  if (!s.initialised || !s.enabled || s.paused) {
    Profiler_SetSampling(false);
    // With 0 here, the first frame after a pause adds no period, and the idle time stays out of
    // totalFramePeriod.
    s.frameStart = 0;
    return;
  }
  Profiler_SetSampling(true);
  s.inFrame = true;
  // The last frame's overhead must be published before the next line clears it.
  VX_OWN(Debug_ProfilerState).lastOverhead = int64_t(s.overhead);
  s.overhead = 0;
  // Drops sections left open when sampling stopped in mid-frame. Their start times were corrected
  // by the old overhead and would be wrong against the new count.
  s.markerCount = 0;
  s.currentNode = 0;
  // A frame without a step (the game held) has no step time of its own.
  s.frameStepTime = 0;
  const uint64_t now = Now();
  // The period runs from start to start and so includes waiting between frames, whereas
  // totalFrameTime ends at Profiler_FrameEnd.
  if (s.frameStart != 0) s.totalFramePeriod += now - s.frameStart;
  s.frameStart = now;
}

// Walks the current node's children in the order they were added and links a new one at the end.
// The same section under another parent gets a node of its own. The node array must already exist.
int32_t Profiler_FindChild(int group, int id) {
  const uint32_t key = Key(group, id);
  ProfileNode* nodes = s.nodes;
  int32_t last = -1;
  for (int32_t k = nodes[s.currentNode].firstChild; k >= 0; k = nodes[k].nextSibling) {
    if (nodes[k].key == key) return k;
    last = k;
  }
  if (s.nodeCount >= s.nodeCapacity - 1) {
    s.nodeCapacity *= 2;
    MEM_SETLENGTH(&s.nodes, sizeof(ProfileNode) * size_t(s.nodeCapacity));
    // Growing may move the array, so the local pointer is read again before it is used.
    nodes = s.nodes;
  }
  const int32_t index = s.nodeCount++;
  nodes[index] = ProfileNode{key, 0, 0, -1, -1, 0};
  if (last < 0)
    nodes[s.currentNode].firstChild = index;
  else
    nodes[last].nextSibling = index;
  return index;
}

void Profiler_Begin(int group, int id) {
  if (!s.initialised) return;
  // The search, a possible growth and the marker push all fall between the two clock readings, so
  // they count as overhead and not as section time.
  const uint64_t t0 = Now();
  const int32_t node = Profiler_FindChild(group, id);
  s.currentNode = node;
  PushMarker(group, id, node);
  const uint64_t t1 = Now();
  s.overhead += t1 - t0;
  // With 5 microseconds of overhead so far, a Begin from 100 to 102 raises it to 7 and stores 95.
  // If a nested Begin then costs 3, an end at 150 gives 150 - 10 - 95 = 45, which is the 48 since
  // 102 less the nested 3.
  s.markers[s.markerCount - 1].start = t1 - s.overhead;
}

void Profiler_End() {
  if (!s.initialised || s.markerCount == 0) return;
  const uint64_t now = Now();
  const ProfileMarker m = s.markers[--s.markerCount];
  // Sections nested inside are not taken off, so a parent's time includes that of its children.
  const uint32_t elapsed = uint32_t((now - s.overhead) - m.start);
  ProfileNode& node = s.nodes[m.node];
  node.calls += 1;
  node.total += elapsed;
  node.frameTime += elapsed;
  // Back to the section that encloses this one, or to the root when none is open.
  s.currentNode = s.markerCount > 0 ? s.markers[s.markerCount - 1].node : 0;
}

void Profiler_BeginStep() {
  if (!Profiler_Sampling) return;
  // Read before the section is opened. The cost of opening it goes into the overhead and is taken
  // off again in Profiler_EndStep.
  s.stepStart = Now() - s.overhead;
  s.frameStepTime = 0;
  Profiler_Begin(PROFILER_GROUP_SECTION, PROFILER_DO_A_STEP);
}

void Profiler_EndStep() {
  if (!Profiler_Sampling) return;
  Profiler_End();
  const uint64_t step = Now() - s.overhead - s.stepStart;
  s.totalStepTime += step;
  s.frameStepTime = step;
}

// A frame whose sampling was stopped on the way ends here without being counted or added to the
// history.
void Profiler_FrameEnd() {
  s.inFrame = false;
  if (!Profiler_Sampling) return;
  s.frameCount += 1;
  const uint64_t now = Now();
  s.totalFrameTime += now - s.overhead - s.frameStart;
  if (s.history) AppendHistory();
  // The first recorded frame starts the timer, and after that a dump follows the first frame that
  // ends more than the interval later. An interval below 1 gives no dumps during the run.
  if (s.dump && s.dumpInterval >= 1) {
    if (s.dumpTimerStart == 0) s.dumpTimerStart = now;
    if (now - s.dumpTimerStart > uint64_t(s.dumpInterval) * 1000000u) {
      Profiler_Dump();
      s.dumpTimerStart = now;
    }
  }
}

// Writes the totals since the last setup or reset. Nothing is cleared, so each later dump covers
// the earlier time as well.
void Profiler_Dump() {
  const char* name = s.dumpFile;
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
  const float frames = float(s.frameCount);
  const float totalMs = float(double(s.totalFrameTime) / 1000.0);
  const float averageMs = Per(totalMs, frames);
  const float averageStepMs = Per(float(double(s.totalStepTime) / 1000.0), frames);

  auto* rows = static_cast<DumpRow*>(MEM_ALLOC(sizeof(DumpRow) * size_t(std::max(s.nodeCount, 1))));
  int32_t rowCount = 0;
  // Starts past the root and merges nodes with the same key, so a function called from three
  // places gives one row with the summed calls and time. There can be no more rows than nodes,
  // which bounds the block above.
  for (int32_t i = 1; i < s.nodeCount; ++i) {
    const ProfileNode& node = s.nodes[i];
    int32_t r = 0;
    while (r < rowCount && rows[r].key != node.key) ++r;
    if (r == rowCount) rows[rowCount++] = DumpRow{node.key, 0, 0};
    rows[r].calls += node.calls;
    rows[r].total += node.total;
  }
  // Longest total first; rows with equal totals keep the order in which the tree first met them.
  std::stable_sort(rows, rows + rowCount, [](const DumpRow& a, const DumpRow& b) { return a.total > b.total; });

  const int os = Platform_GetOSType();
  WriteLine(f, "%s (%s)\n", DataFilePath ? DataFilePath : "", os >= 0 && os < 16 ? kPlatforms[os] : "?");
  WriteLine(f, "%-30s %d", "Frame Count:", s.frameCount);
  WriteLine(f, "%-30s %d", "Frame total ms:", int(totalMs));
  WriteLine(f, "%-30s %.2f", "Average frame time(ms):", double(averageMs));
  WriteLine(f, "%-30s %.2f", "Average step time(ms):", double(averageStepMs));
  WriteLine(f, "%s", "");
  WriteLine(f, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
  for (int32_t r = 0; r < rowCount; ++r) {
    char rowName[256];
    RowName(rows[r], rowName, sizeof rowName);
    // Microseconds to milliseconds: 6000 over 3 frames and 12 calls gives 2 ms per frame, 0.5 ms
    // per call and 4 calls per frame.
    const float perFrame = Per(float(rows[r].total), frames) * 0.001f;
    const float perCall = Per(float(rows[r].total), float(rows[r].calls)) * 0.001f;
    const float callsPerFrame = Per(float(rows[r].calls), frames);
    WriteLine(f, "%-50s %-12.3f %-12.3f %.3f", rowName, double(perFrame), double(perCall), double(callsPerFrame));
  }
  // The stream's text and size are complete only after the close, so this comes before the write.
  // The text was allocated by the C library and is released with std::free, not MEM_FREE.
  std::fclose(f);
  MEM_FREE(rows);
  // Through the file road; a failure is said once, with its reason.
  FileRoadError err;
  char path[LOADSAVE_PATH_SIZE];
  std::string full;
  if (s.dumpAsGiven) full = LoadSave_FullPath(name);
  else if (LoadSave_SavePath(path, sizeof path, name)) full = path;
  if (full.empty()) err.Set(name, 0, "the name is not allowed");
  if (full.empty() ||
      !FileRoad_Write(full, LoadSave_AreaOf(full), text, textSize, s.dumpAsGiven ? 0u : unsigned(FileWriter::kMakeFolders), &err))
    dbg_csol.Output("...FAILED to open file: %s\n", err.Reason().c_str());
  std::free(text);
}

void Profiler_DumpAtExit() {
  if (s.initialised && s.dump && s.dumpFile) Profiler_Dump();
}

void Profiler_WriteToBuffer(IBuffer* buffer) {
  DebugWriter w(buffer);
  // Inside a frame the answer is also 0, because open markers still point at nodes that the reset
  // below would drop. What was recorded is then kept for a later request.
  if (!s.initialised || s.inFrame || s.frameCount == 0) {
    w.S32(0);
    return;
  }
  w.S32(s.frameCount);
  w.F32(float(double(s.totalFrameTime) / 1000.0));
  w.F32(float(double(s.totalStepTime) / 1000.0));
  w.F32(float(double(s.totalFramePeriod) / 1000.0));
  w.S32(s.nodeCount);
  if (s.nodeCount > 1) {
    for (int32_t i = 0; i < s.nodeCount; ++i) {
      const ProfileNode& n = s.nodes[i];
      w.U32(IdWord(n.key));
      w.U32(uint32_t(n.calls));
      w.U32(uint32_t(n.total));
      w.S32(n.firstChild);
      w.S32(n.nextSibling);
    }
  }
  w.U32(s.history ? 1u : 0u);
  if (s.history) {
    // No length is sent with the history: each record holds its own node count, from which the
    // reader can work out where the next one begins.
    w.Bytes(s.historyWords, int64_t(s.historyCount) * 4);
    s.historyCount = 0;
  }
  Profiler_Reset();
}

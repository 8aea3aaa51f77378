// Asynchronous buffer groups, performed by the walk of the request list.
#include "IO/IO_BufferAsync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Buffer/Buffer_Error.h"
#include "Buffer/Buffer_Files.h"
#include "Buffer/Buffer_Table.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures_Map.h"

namespace fs = std::filesystem;

namespace {

// An in-memory save area and game folder that records the order of writes.
std::map<std::string, std::string> g_saveArea, g_gameFolder;
// Full names in the order written, group folder included. The map above sorts its names and so
// can't show the order.
std::vector<std::string> g_writes;
std::vector<std::string> g_permitted;

// Returns a new MEM_ALLOC block. It is one byte longer than the contents, so an empty file still
// asks for a block of non-zero size; the extra byte is not counted in size.
uint8_t* Copy(const std::string& bytes, size_t* size) {
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(bytes.size() + 1));
  std::memcpy(block, bytes.data(), bytes.size());
  if (size) *size = bytes.size();
  return block;
}
// Stands in for the disk. The two read functions use at(), which throws for an unknown name, so
// the matching existence check has to come first.
const BufferFileSystem kMemoryFiles = {
    [](const char* n) { return g_saveArea.count(n) > 0; },
    [](const char* n) { return g_gameFolder.count(n) > 0; },
    [](const char* n, size_t* size, uint64_t) { return Copy(g_saveArea.at(n), size); },
    [](const char* n, size_t* size, uint64_t) { return Copy(g_gameFolder.at(n), size); },
    [](const char* n, const void* data, size_t size) {
      // The attempt is recorded and the bytes stored even for a name containing "readonly"; only
      // the returned false marks the failure. Tests can therefore count failed writes too.
      g_writes.push_back(n);
      g_saveArea[n] = std::string(static_cast<const char*>(data), size);
      return std::string(n).find("readonly") == std::string::npos;
    },
    [](const char* prefix) { g_permitted.push_back(prefix); },
    nullptr,  // whole files only
    nullptr,
};

// Each reported error with its fatal flag: a bad buffer index is reported as not fatal, misuse of
// groups as fatal.
std::vector<std::pair<std::string, bool>> g_errors;
struct Event {
  int event;
  std::map<std::string, double> values;
};
std::vector<Event> g_events;

// Copies the values before the walk destroys the map. They are all read as numbers, which suits
// the id, status and error members tested here.
void Record(int event) {
  Event e{event, {}};
  if (CDS_Map* m = DsMap_Get(AsyncLoadIndex)) {
    for (DsMapNode* n = m->FirstNode(); n; n = m->NextNode(n)) e.values[n->entry.key.str] = n->entry.value.real;
  }
  g_events.push_back(e);
}

class BufferAsync : public ::testing::Test {
 protected:
  void SetUp() override {
    g_saveArea.clear();
    g_gameFolder.clear();
    g_writes.clear();
    g_permitted.clear();
    g_errors.clear();
    g_events.clear();
    BufferFiles_Install(&kMemoryFiles);
    Buffer_SetErrorReporter([](const char* text, bool fatal) { g_errors.emplace_back(text, fatal); });
    Async_SetDispatcher(Record);
  }
  void TearDown() override {
    // A group left open by a test is dropped here; the open group is global state and would turn
    // the next test's begin into an error.
    BufferAsync_Reset();
    Async_FreeAll();
    Async_SetDispatcher(nullptr);
    Buffer_FreeAll();
    DsMap_FreeAll();
    BufferFiles_Install(nullptr);
    Buffer_SetErrorReporter(nullptr);
  }
  // The buffer is exactly as long as the bytes, so a size of -1 in a save covers the whole text.
  static int BufferWith(const std::string& bytes, int32_t kind = BUFFER_FIXED) {
    int index = Buffer_Create(static_cast<int32_t>(bytes.size()), kind, 1);
    std::memcpy(Buffer_Get(index)->Data(), bytes.data(), bytes.size());
    return index;
  }
  // Takes the buffer's full size, so a comparison also catches a buffer that grew too far or not
  // at all.
  static std::string Contents(int index) {
    IBuffer* b = Buffer_Get(index);
    return std::string(reinterpret_cast<char*>(b->Data()), b->Size());
  }
};

TEST_F(BufferAsync, EachCallOutsideAGroupIsItsOwnRequest) {
  int b = BufferWith("abcdef");
  int32_t first = BufferAsync_Save(b, "one.bin", 0, -1);
  // Offset 2 and size 2 pick "cd" out of "abcdef", while the size of -1 above means up to the end
  // of the buffer.
  int32_t second = BufferAsync_Save(b, "two.bin", 2, 2);
  EXPECT_GE(first, 0);
  EXPECT_EQ(second, first + 1);
  EXPECT_TRUE(g_writes.empty());  // nothing before the walk
  Async_ProcessRequests();
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0].event, 72);
  EXPECT_EQ(g_events[0].values["id"], second);  // newest first
  EXPECT_EQ(g_events[1].values["id"], first);
  EXPECT_EQ(g_events[0].values["status"], 1);
  EXPECT_EQ(g_events[0].values["error"], 0);
  // Files saved outside a group land in the folder "default", as if in a group of that name.
  EXPECT_EQ(g_saveArea["default/one.bin"], "abcdef");
  EXPECT_EQ(g_saveArea["default/two.bin"], "cd");
  EXPECT_EQ(Async_RequestList, nullptr);
}

TEST_F(BufferAsync, AGroupIsOneRequestWrittenNewestCallFirst) {
  int b = BufferWith("xyz");
  BufferAsync_GroupBegin("slot1");
  // Inside a group a call returns -1 even when it succeeds: the request, and with it the id, comes
  // from the group's end.
  EXPECT_EQ(BufferAsync_Save(b, "a.bin", 0, -1), -1);
  EXPECT_EQ(BufferAsync_Save(b, "b.bin", 0, -1), -1);
  EXPECT_EQ(BufferAsync_Save(b, "c.bin", 0, -1), -1);
  int32_t id = BufferAsync_GroupEnd();
  EXPECT_GE(id, 0);
  EXPECT_FALSE(BufferAsync_GroupOpen());
  Async_ProcessRequests();
  // The files of a group are written in reverse order of the calls, so a file that must be written
  // last has to be saved first.
  EXPECT_EQ(g_writes, (std::vector<std::string>{"slot1/c.bin", "slot1/b.bin", "slot1/a.bin"}));
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].values["id"], id);
  EXPECT_EQ(g_events[0].values["status"], 1);
}

TEST_F(BufferAsync, SavedBytesAreThoseOfTheCall) {
  int b = BufferWith("before");
  BufferAsync_Save(b, "frozen.bin", 0, -1);
  // The save must have copied its bytes at the call. Reading the buffer during the walk would give
  // "AFTER!", or nothing once it is deleted.
  std::memcpy(Buffer_Get(b)->Data(), "AFTER!", 6);
  Buffer_Free(b);  // even deleting it changes nothing
  Async_ProcessRequests();
  EXPECT_EQ(g_saveArea["default/frozen.bin"], "before");
}

TEST_F(BufferAsync, SaveRangesAreClampedToTheBuffer) {
  int b = BufferWith("0123456789");
  // The offset is pulled back to the last byte, index 9, and the size of 50 is cut to the single
  // byte left there.
  BufferAsync_Save(b, "far.bin", 100000, 50);
  // An offset of -7 becomes 0 and the size stays 3, giving "012" and not a range shortened by the
  // part before the buffer.
  BufferAsync_Save(b, "neg.bin", -7, 3);
  Async_ProcessRequests();
  EXPECT_EQ(g_saveArea["default/far.bin"], "9");
  EXPECT_EQ(g_saveArea["default/neg.bin"], "012");
}

TEST_F(BufferAsync, LoadEnlargesAFixedBuffer) {
  // Present only in the game folder, so the load has to fall back to it after finding nothing in
  // the save area.
  g_gameFolder["default/ten.bin"] = "0123456789";
  int b = Buffer_Create(4, BUFFER_FIXED, 1);
  int32_t id = BufferAsync_Load(b, "ten.bin", 0, -1);
  // The call only queues the load; the buffer grows from 4 to 10 bytes during the walk.
  EXPECT_EQ(Buffer_Get(b)->Size(), 4);
  Async_ProcessRequests();
  EXPECT_EQ(Contents(b), "0123456789");
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].values["id"], id);
  EXPECT_EQ(g_events[0].values["status"], 1);
}

TEST_F(BufferAsync, LoadPrefersTheSaveAreaAndHonoursSizeAndOffset) {
  g_gameFolder["g/f.bin"] = "game";
  g_saveArea["g/f.bin"] = "saved";
  int b = BufferWith("........");
  BufferAsync_GroupBegin("g");
  // Three bytes of "saved" go to offset 6, the first argument after the name. They end at 9, so
  // the 8-byte fixed buffer also grows by one.
  BufferAsync_Load(b, "f.bin", 6, 3);
  BufferAsync_GroupEnd();
  Async_ProcessRequests();
  EXPECT_EQ(Contents(b), "......sav");
}

TEST_F(BufferAsync, FailedFilesSetStatusZeroAndTheRestGoOn) {
  int b = BufferWith("data");
  BufferAsync_GroupBegin("g");
  BufferAsync_Save(b, "ok1.bin", 0, -1);
  // The failing save is in the middle, so whichever end the group starts from, a file remains to
  // be written after the failure.
  BufferAsync_Save(b, "readonly.bin", 0, -1);
  BufferAsync_Save(b, "ok2.bin", 0, -1);
  BufferAsync_GroupEnd();
  // Made after the group ended, so it is a request of its own, and being the newest its event
  // comes first.
  BufferAsync_Load(b, "missing.bin", 0, -1);
  Async_ProcessRequests();
  EXPECT_EQ(g_writes.size(), 3u);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0].values["status"], 0);  // the load
  EXPECT_EQ(g_events[1].values["status"], 0);  // the group
}

TEST_F(BufferAsync, ALoadWhoseBufferWasDeletedWritesNothing) {
  g_saveArea["default/f.bin"] = "new bytes";
  int b = Buffer_Create(4, BUFFER_GROW, 1);
  BufferAsync_Load(b, "f.bin", 0, -1);
  Buffer_Free(b);
  int replacement = BufferWith("keep");  // takes the same slot
  // The test means something only if the index is reused. The load must then recognise that the
  // buffer at this index is not the one it was given, and report failure.
  ASSERT_EQ(replacement, b);
  Async_ProcessRequests();
  EXPECT_EQ(Contents(replacement), "keep");
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].values["status"], 0);
}

TEST_F(BufferAsync, UnknownBuffersAreRefusedAtTheCall) {
  const int32_t before = Async_NextId;
  EXPECT_EQ(BufferAsync_Save(12, "x.bin", 0, -1), -1);
  EXPECT_EQ(BufferAsync_Load(-1, "x.bin", 0, -1), -1);
  ASSERT_EQ(g_errors.size(), 2u);
  EXPECT_EQ(g_errors[0], std::make_pair(std::string("Illegal Buffer Index"), false));
  // A refused call uses up no id and leaves no entry, so no event will follow it; the -1 is the
  // only answer.
  EXPECT_EQ(Async_NextId, before);
  EXPECT_EQ(Async_RequestList, nullptr);
}

TEST_F(BufferAsync, GroupFaultsAreFatal) {
  struct Fault {
    void (*act)();
    const char* message;
  };
  const Fault faults[] = {
      {[] { BufferAsync_GroupEnd(); }, "no matching buffer_group_begin"},
      {[] {
         BufferAsync_GroupBegin("a");
         BufferAsync_GroupBegin("b");
       },
       "only one buffer group at a time"},
      {[] { BufferAsync_GroupBegin("has space"); }, "Group name should not contain whitespace or slash characters."},
      {[] { BufferAsync_GroupBegin("a/b"); }, "Group name should not contain whitespace or slash characters."},
      {[] { BufferAsync_GroupBegin("a\\b"); }, "Group name should not contain whitespace or slash characters."},
      {[] {
         BufferAsync_GroupBegin("g");
         BufferAsync_GroupEnd();
       },
       "no content in group to save"},
      {[] {
         BufferAsync_GroupBegin("g");
         // Index 0 is the buffer the loop below makes afresh before each case.
         BufferAsync_Save(0, "s.bin", 0, -1);
         BufferAsync_Load(0, "l.bin", 0, -1);
       },
       "mixing async save and loads in the same group"},
      {[] {
         BufferAsync_GroupBegin("g");
         BufferAsync_Load(0, "l.bin", 0, -1);
         BufferAsync_Save(0, "s.bin", 0, -1);
       },
       "mixing async save and loads in the same group"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.message);
    // The case before may have left its group open, and an open group would add an error of its
    // own. Emptying the buffer table lets the new buffer take index 0, which the cases name
    // directly.
    BufferAsync_Reset();
    Buffer_FreeAll();
    BufferWith("b");
    g_errors.clear();
    f.act();
    // Exactly one error is expected, so the calls that only prepare a case must pass without a
    // report.
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].first, f.message);
    EXPECT_TRUE(g_errors[0].second);
  }
  // The refused load added nothing: the group still holds just the save.
  BufferAsync_Reset();
  BufferAsync_GroupBegin("g");
  BufferAsync_Save(0, "s.bin", 0, -1);
  BufferAsync_Load(0, "l.bin", 0, -1);
  BufferAsync_GroupEnd();
  Async_ProcessRequests();
  // No fault case ran a walk, so g_writes was still empty before this one and holds the group's
  // single save.
  EXPECT_EQ(g_writes, (std::vector<std::string>{"g/s.bin"}));
}

TEST_F(BufferAsync, GroupOptions) {
  std::string console;
  dbg_csol.SetCapture(&console);
  ScriptValue one = Value_MakeReal(1), two = Value_MakeReal(2);
  EXPECT_EQ(BufferAsync_GroupOption("showdialog", &one), 1);
  EXPECT_EQ(BufferAsync_GroupOption("subtitle", &one), 1);
  EXPECT_EQ(BufferAsync_GroupOption("slottitle", &one), 1);
  EXPECT_EQ(BufferAsync_GroupOption("savepadindex", &two), 0);
  EXPECT_EQ(BufferAsync_GroupOption("saveslotsize", &two), 0);
  // Named options can return 0 as well, so the result alone doesn't show that this one is unknown;
  // the console text checked below does.
  EXPECT_EQ(BufferAsync_GroupOption("colour", &two), 0);
  EXPECT_EQ(BufferAsync_GroupOption(nullptr, &two), 0);
  ScriptValue folder = Value_MakeUndefined();
  Value_SetString(&folder, "/tmp/granted");
  EXPECT_EQ(BufferAsync_GroupOption("temprloc", &folder), 0);
  EXPECT_EQ(BufferAsync_GroupOption("temprloc", &two), 0);  // not a string: ignored
  ReleaseValue(&folder);
  // The capture holds a pointer to a local string, so it must end before the test returns.
  dbg_csol.SetCapture(nullptr);
  EXPECT_NE(console.find("unknown option colour passed to F_BUFFER_Async_Group_Option\n"), std::string::npos);
  // One entry for two "temprloc" calls: the folder was granted and the number was not passed on.
  EXPECT_EQ(g_permitted, (std::vector<std::string>{"/tmp/granted"}));
}

TEST(BufferAsyncOnDisk, GroupFolderLivesInTheSaveArea) {
  std::string pattern = (fs::temp_directory_path() / "vx_buffer_async_XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable string, and root may be taken from
  // pattern only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  BufferFiles_Install(nullptr);  // the stand-in, whatever a run before installed
  BufferFiles_SetRoots((root / "save").c_str(), (root / "game").c_str());
  int b = Buffer_Create(3, BUFFER_FIXED, 1);
  std::memcpy(Buffer_Get(b)->Data(), "rig", 3);
  BufferAsync_GroupBegin("rigs");
  BufferAsync_Save(b, "doll.dat", 0, -1);
  BufferAsync_GroupEnd();
  Async_ProcessRequests();
  // The test made only the root folder. Finding the file shows that the save created "save" and
  // "rigs" below it.
  std::ifstream in(root / "save" / "rigs" / "doll.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "rig");
  Async_FreeAll();
  Buffer_FreeAll();
  DsMap_FreeAll();
  // The roots are global and point into the temporary folder, so they are cleared before it is
  // removed.
  BufferFiles_SetRoots(nullptr, nullptr);
  fs::remove_all(root);
}

}  // namespace

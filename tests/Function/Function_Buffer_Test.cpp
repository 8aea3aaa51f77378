// The buffer built-ins, called by name as compiled code calls them.
#include "Function/Function_Buffer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IO/IO_BufferAsync.h"
#include "Buffer/Buffer_Device.h"
#include "Buffer/Buffer_Files.h"
#include "Buffer/Buffer_Table.h"
#include "Function/Function_TestSupport.h"
#include "IO/IO_Async.h"
#include "Support/Support_Data_Structures_Map.h"

namespace fs = std::filesystem;

namespace {

// An argument: a text, a number, or a value as it is.
struct Arg {
  Arg(const char* t) : value(MakeString(t)) {}  // NOLINT
  Arg(double d) : value(Value_MakeReal(d)) {}    // NOLINT
  // Without this overload a literal 0 would not compile, since it converts equally well to a null
  // const char* and to a double.
  Arg(int i) : value(Value_MakeReal(i)) {}       // NOLINT
  Arg(ScriptValue v) : value(v) {}               // NOLINT
  ScriptValue value;
};

// Runs the buffer built-ins by name against a temporary folder with a save and a game root. Run
// makes the call and keeps the result, Number and Text check its kind, and Reported and Quiet read
// the log and then clear it. Buffers, requests, maps and the device are global, so TearDown frees
// them. As a result each test starts with no buffers, and the first one it creates has index 0.
class BufferBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Buffer_Register();
    // mkdtemp replaces the six X characters in place, so pattern must be writable and holds the
    // real folder name only after the call.
    std::string pattern = (fs::temp_directory_path() / "vx_buffer_builtins_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::create_directories(root / "save");
    fs::create_directories(root / "game");
    // The stand-in file system over these roots, whatever an earlier game installed.
    BufferFiles_Install(nullptr);
    BufferFiles_SetRoots((root / "save").c_str(), (root / "game").c_str());
  }
  void TearDown() override {
    // Requests name buffers by index, so they are dropped before the buffers are freed.
    BufferAsync_Reset();
    Async_FreeAll();
    Buffer_FreeAll();
    DsMap_FreeAll();
    BufferDevice_Install(nullptr);
    BufferFiles_SetRoots(nullptr, nullptr);
    std::error_code ec;
    // With an error code, a failed removal does not throw out of TearDown.
    fs::remove_all(root, ec);
    BuiltinTest::TearDown();
  }
  // The returned reference is to m_result, which the next call overwrites. Check or copy it before
  // calling Run again.
  const ScriptValue& Run(const char* name, std::initializer_list<Arg> args) {
    std::vector<ScriptValue> values;
    for (const Arg& a : args) values.push_back(a.value);
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    // Filled only after values is complete, because a growing vector would leave earlier pointers
    // dangling.
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    // Arg releases nothing itself, so the strings made for the arguments are given back here, once
    // the built-in has finished with them.
    for (ScriptValue& v : values) ReleaseValue(&v);
    return m_result;
  }
  double Number(const char* name, std::initializer_list<Arg> args) {
    const ScriptValue& r = Run(name, args);
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    // After a wrong kind, -999 stands in for the number, so that a field the value doesn't use is
    // never read as a real.
    return r.Kind() == VALUE_REAL ? r.real : -999;
  }
  std::string Text(const char* name, std::initializer_list<Arg> args) {
    const ScriptValue& r = Run(name, args);
    EXPECT_EQ(r.Kind(), VALUE_STRING) << name;
    return r.Kind() == VALUE_STRING && r.str ? r.str : "<none>";
  }
  // The report of the last call, if any, then a clean slate.
  bool Reported(const std::string& text) {
    bool found = LogHas(log, text);
    ClearErrors();
    return found;
  }
  // Looks for the error marker rather than an empty log, so ordinary output does not count. Like
  // Reported, it clears the log, so each message can be asked for once.
  bool Quiet() {
    bool quiet = log.find("ERROR!!!") == std::string::npos;
    ClearErrors();
    return quiet;
  }
  // The index must name a live buffer, as the pointer is not checked.
  static std::vector<uint8_t> Bytes(int index) {
    IBuffer* b = Buffer_Get(index);
    return {b->Data(), b->Data() + b->Size()};
  }
  fs::path root;
};

TEST_F(BufferBuiltins, EveryNameIsRegisteredWithItsArgumentCount) {
  const std::pair<const char*, int> names[] = {
      {"buffer_create", 3},
      {"buffer_delete", 1},
      {"buffer_write", 3},
      {"buffer_read", 2},
      {"buffer_poke", 4},
      {"buffer_peek", 3},
      {"buffer_seek", 3},
      {"buffer_save", 2},
      {"buffer_save_ext", 4},
      {"buffer_load", 1},
      {"buffer_load_ext", 3},
      {"buffer_load_partial", 5},
      {"buffer_save_async", 4},
      {"buffer_load_async", 4},
      {"buffer_async_group_begin", 1},
      {"buffer_async_group_end", 0},
      {"buffer_async_group_option", 2},
      {"buffer_copy", 5},
      {"buffer_fill", 5},
      {"buffer_get_size", 1},
      {"buffer_tell", 1},
      {"buffer_resize", 2},
      {"buffer_md5", 3},
      {"buffer_sha1", 3},
      {"buffer_base64_encode", 3},
      {"buffer_base64_decode", 1},
      {"buffer_base64_decode_ext", 3},
      {"buffer_sizeof", 1},
      {"buffer_get_address", 1},
      {"buffer_get_surface", 5},
      {"buffer_set_surface", 5},
      {"buffer_create_from_vertex_buffer", 3},
      {"buffer_create_from_vertex_buffer_ext", 5},
      {"buffer_copy_from_vertex_buffer", 5},
  };
  // The exact total also catches a function that is registered but absent from the table, which
  // the loop below can't notice.
  EXPECT_EQ(Code_Function_Count, 34);
  for (const auto& [name, argc] : names) {
    int index;
    ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
    EXPECT_EQ(Code_Function_GetArgCount(index), argc) << name;
  }
}

TEST_F(BufferBuiltins, CreateChecksSizeAndAlignmentBeforeTruncation) {
  // The check sees the value as given: 0.5 is refused as a size below 1, while 1.9 further down
  // passes and is then cut to 1.
  EXPECT_EQ(Number("buffer_create", {0.5, 0, 1}), -1);
  EXPECT_TRUE(Reported("buffer_create: Illegal size"));
  EXPECT_EQ(Number("buffer_create", {8, 0, 0.5}), -1);
  EXPECT_TRUE(Reported("buffer_create: Illegal alignment size"));
  EXPECT_EQ(Number("buffer_create", {8, 0, 1025}), -1);
  EXPECT_TRUE(Reported("buffer_create: Illegal alignment size"));
  // The refused calls took no index, so the first buffer made is number 0. 1024 is the largest
  // alignment accepted.
  EXPECT_EQ(Number("buffer_create", {8, 0, 1024}), 0);
  EXPECT_EQ(Buffer_Get(0)->Alignment(), 1024);
  EXPECT_EQ(Number("buffer_create", {1.9, 1, 600.5}), 1);  // size 1, alignment 600 raised to 1,024
  EXPECT_EQ(Buffer_Get(1)->Size(), 1);
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(Number("buffer_create", {8, 0}), -1);
  EXPECT_TRUE(Reported("buffer_create: Illegal argument count"));
  EXPECT_EQ(Number("buffer_create", {"8", 0, 1}), -1);
  EXPECT_TRUE(Reported("buffer_create: Illegal argument type"));
  EXPECT_EQ(Number("buffer_create", {8, 9, 1}), -1);
  // An unknown kind is fatal: besides returning -1 it aborts the run.
  EXPECT_TRUE(Value_Error_RunAborted());
  EXPECT_TRUE(Reported(
      "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"));
}

TEST_F(BufferBuiltins, WriteChecksTheValueKindAgainstTheType) {
  ASSERT_EQ(Number("buffer_create", {8, 0, 1}), 0);
  ScriptValue int32 = Value_MakeUndefined();
  Value_SetInt32(&int32, 5);
  // The value must be of the right kind, not just a number: an int32 is refused where a real would
  // be taken.
  EXPECT_EQ(Number("buffer_write", {0, 6, int32}), -1);
  EXPECT_TRUE(Reported("Wrong cvx type for buffer type"));
  EXPECT_EQ(Number("buffer_write", {0, 11, 1.0}), -1);
  EXPECT_TRUE(Reported("Wrong cvx type for buffer type"));
  EXPECT_EQ(Number("buffer_write", {0, 13, "ab"}), 0);
  EXPECT_EQ(Number("buffer_tell", {0}), 2);  // no terminator
  // Type 7 is refused by its return value alone. Unlike a value of the wrong kind, it leaves no
  // report.
  EXPECT_EQ(Number("buffer_write", {0, 7, 1.0}), -1);
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(Number("buffer_write", {3, 1, 1.0}), -1);
  EXPECT_TRUE(Reported("Illegal Buffer Index"));
}

TEST_F(BufferBuiltins, ReadsAtTheEndAndOfRefusedTypes) {
  ASSERT_EQ(Number("buffer_create", {4, 0, 1}), 0);
  ASSERT_EQ(Number("buffer_create", {1, 3, 1}), 1);
  EXPECT_EQ(Number("buffer_read", {0, 7}), 0);
  // Base 2 counts from the end, so offset 0 lands on 4, the size of the buffer, and the next read
  // has nothing left.
  EXPECT_EQ(Number("buffer_seek", {0, 2, 0}), 4);
  // A fixed buffer answers -3 at its end, while the fast buffer below answers 0.
  EXPECT_EQ(Number("buffer_read", {0, 1}), -3);
  EXPECT_EQ(Number("buffer_write", {1, 1, 200.0}), 0);
  EXPECT_EQ(Number("buffer_read", {1, 1}), 0);  // a fast buffer at its end
  EXPECT_EQ(Number("buffer_write", {1, 2, 1.0}), -4);
  // Peek takes its own offset and ignores the current position, so the byte can still be read
  // although the position is at the end.
  EXPECT_EQ(Number("buffer_peek", {1, 0, 1}), 200);
  EXPECT_TRUE(Quiet());
}

TEST_F(BufferBuiltins, PokePeekFillAndTheirTypeChecks) {
  ASSERT_EQ(Number("buffer_create", {8, 0, 4}), 0);
  Run("buffer_poke", {0, 1, 3, 0x1234});
  EXPECT_EQ(Number("buffer_peek", {0, 1, 3}), 0x1234);
  // Type 11 takes a string, so a real is refused by poke and by fill alike.
  Run("buffer_poke", {0, 0, 11, 1.0});
  EXPECT_TRUE(Reported("Illegal argument type"));
  Run("buffer_fill", {0, 0, 11, 7.0, 8});
  EXPECT_TRUE(Reported("Illegal argument type"));
  // A size of -1 fills to the end. The fill steps by the alignment of 4, so the 7 lands on bytes 0
  // and 4, and byte 5 keeps its 0.
  Run("buffer_fill", {0, 0, 1, 7.0, -1});
  EXPECT_EQ(Number("buffer_peek", {0, 4, 1}), 7);
  EXPECT_EQ(Number("buffer_peek", {0, 5, 1}), 0);
  // Poke does not round its offset up to the alignment: with alignment 4, "h" still goes to byte 2
  // and "i" to byte 3.
  Run("buffer_poke", {0, 2, 13, "hi"});
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(Buffer_Get(0)->Data()[3], 'i');
}

TEST_F(BufferBuiltins, DeletingNothingSaysNothing) {
  // Deleting is quiet for an index never used, one already deleted, a negative one and one too
  // large for an int. Other built-ins report such an index, as buffer_get_size does at the end.
  EXPECT_EQ(Number("buffer_delete", {0}), 0);
  ASSERT_EQ(Number("buffer_create", {4, 0, 1}), 0);
  EXPECT_EQ(Number("buffer_delete", {0}), 0);
  EXPECT_EQ(Number("buffer_delete", {0}), 0);
  EXPECT_EQ(Number("buffer_delete", {-5}), 0);
  EXPECT_EQ(Number("buffer_delete", {1e12}), 0);
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(Number("buffer_get_size", {0}), -1);
  EXPECT_TRUE(Reported("Illegal Buffer Index"));
}

TEST_F(BufferBuiltins, CopyNeedsTwoDifferentLiveBuffers) {
  ASSERT_EQ(Number("buffer_create", {4, 0, 1}), 0);
  ASSERT_EQ(Number("buffer_create", {4, 0, 1}), 1);
  // The number is stored low byte first, as 01 02 03 04. Copying two bytes from offset 1 to offset
  // 1 of the zeroed buffer gives 00 02 03 00, which reads back as 0x00030200.
  Run("buffer_poke", {0, 0, 5, 0x04030201});
  Run("buffer_copy", {0, 0, 4, 0, 0});
  EXPECT_TRUE(Reported("Source and Destination buffers can't be the same"));
  Run("buffer_copy", {0, 0, 4, 7, 0});
  EXPECT_TRUE(Reported("Illegal Source Buffer Index"));
  Run("buffer_copy", {0, 1, 2, 1, 1});
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(Number("buffer_peek", {1, 0, 5}), 0x00030200);
}

TEST_F(BufferBuiltins, LoadAndSaveFiles) {
  EXPECT_EQ(Number("buffer_load", {"missing.bin"}), -1);
  EXPECT_TRUE(Reported("Cannot load buffer file"));
  // A failed load must not leave an empty buffer behind; the next successful load gets index 0.
  EXPECT_EQ(Buffer_Get(0), nullptr);
  EXPECT_EQ(Number("buffer_load", {"https://example.invalid/x"}), -1);
  EXPECT_TRUE(Reported("Cannot load buffer file"));
  // The file lies only in the game folder, so the load has to look there when the save folder has
  // none.
  std::ofstream(root / "game" / "in.bin", std::ios::binary) << "abcdef";
  ASSERT_EQ(Number("buffer_load", {"in.bin"}), 0);
  EXPECT_EQ(Number("buffer_get_size", {0}), 6);
  // Offset 1 and size 3 of "abcdef" write "bcd".
  Run("buffer_save_ext", {0, "part.bin", 1, 3});
  Run("buffer_save", {0, "all.bin"});
  Run("buffer_load_ext", {0, "part.bin", 4});  // "bcd" at 4 grows the grow buffer
  EXPECT_EQ(Number("buffer_get_size", {0}), 7);
  // Takes one byte, the "f" at offset 5 of the file, and puts it at 0, which turns "abcdbcd" into
  // "fbcdbcd".
  Run("buffer_load_partial", {0, "all.bin", 5, 1, 0});
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(0)->Data()), 7), "fbcdbcd");
  // Saves go to the save folder, even for a buffer loaded from the game folder.
  EXPECT_TRUE(fs::exists(root / "save" / "all.bin"));
}

// A part of a file loads into every kind of buffer as the same part of a
// buffer holding the file copies into it (buffer_copy): clamped, grown,
// wrapped, and past the end of either.
TEST_F(BufferBuiltins, PartsOfFilesLoadAsCopiesFromABuffer) {
  std::ofstream(root / "save" / "digits.bin", std::ios::binary) << "0123456789";
  struct Row {
    int kind, size;
    double srcOffset, count, destOffset;
  } rows[] = {
      {1, 4, 2, 7, 1},  {1, 4, 0, -1, 3}, {1, 4, 8, 5, 0},   {0, 6, 3, 4, 4}, {0, 6, -2, 3, 0},
      {0, 6, 12, 3, 1}, {2, 1, 4, 3, 2},  {1, 1, 0, -1, 0}, {1, 3, 5, 20, 7}, {0, 4, 1, 2, -3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.kind << " " << r.size << " " << r.srcOffset << " " << r.count << " "
                                    << r.destOffset);
    // Two equal buffers take the same part, one straight from the file and one from a buffer
    // holding the whole file. The copy therefore serves as the expected result, and the rows need
    // none of their own.
    const double loaded = Number("buffer_create", {r.size, r.kind, 1});
    const double copied = Number("buffer_create", {r.size, r.kind, 1});
    const double whole = Number("buffer_load", {"digits.bin"});
    // Fills both with dots (46), so a byte that either route leaves alone differs from the digits
    // of the file and from zero.
    Run("buffer_fill", {loaded, 0, 1, 46, r.size});
    Run("buffer_fill", {copied, 0, 1, 46, r.size});
    Run("buffer_load_partial", {loaded, "digits.bin", r.srcOffset, r.count, r.destOffset});
    Run("buffer_copy", {whole, r.srcOffset, r.count, copied, r.destOffset});
    const IBuffer* a = Buffer_Get(int(loaded));
    const IBuffer* c = Buffer_Get(int(copied));
    ASSERT_TRUE(a && c);
    // Sizes come first because a grow buffer may have changed: the first row puts 7 bytes at
    // offset 1 and needs 8, but starts with 4.
    ASSERT_EQ(a->Size(), c->Size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->Data()), size_t(a->Size())),
              std::string(reinterpret_cast<const char*>(c->Data()), size_t(c->Size())));
    for (double b : {loaded, copied, whole}) Run("buffer_delete", {b});
  }
}

TEST_F(BufferBuiltins, DigestsAndBase64) {
  ASSERT_EQ(Number("buffer_create", {3, 0, 1}), 0);
  Run("buffer_write", {0, 13, "abc"});
  // A size of -1 means up to the end, so this covers the same three bytes as the size of 3 below.
  // The digests are the well-known ones for "abc".
  EXPECT_EQ(Text("buffer_md5", {0, 0, -1}), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Text("buffer_sha1", {0, 0, 3}), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Text("buffer_base64_encode", {0, 0, -1}), "YWJj");
  // A bad index gives an empty text as well as the report, so the result is a string either way.
  EXPECT_EQ(Text("buffer_md5", {9, 0, -1}), "");
  EXPECT_TRUE(Reported("Illegal Buffer Index"));
  EXPECT_EQ(Number("buffer_base64_decode", {"YWJj"}), 1);
  // The size is not the decoded length: "YWJj" holds three bytes and the new buffer has seven.
  EXPECT_EQ(Number("buffer_get_size", {1}), 7);
  // "eHk=" decodes to "xy", which goes in at offset 1 and leaves the "a" before it.
  Run("buffer_base64_decode_ext", {0, "eHk=", 1});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(0)->Data()), 3), "axy");
  EXPECT_EQ(Number("buffer_sizeof", {9}), 8);
  // Type 11 has no fixed size, so the answer is 0.
  EXPECT_EQ(Number("buffer_sizeof", {11}), 0);
  // A value of string kind whose text pointer is null is reported like a file that can't be
  // loaded, and no buffer is made for it.
  ScriptValue noText = Value_MakeUndefined();
  Value_SetString(&noText, nullptr);
  EXPECT_EQ(Number("buffer_base64_decode", {noText}), -1);
  EXPECT_TRUE(Reported("Cannot load buffer file"));
  EXPECT_EQ(Buffer_Get(2), nullptr);
}

TEST_F(BufferBuiltins, AddressOfTheData) {
  ASSERT_EQ(Number("buffer_create", {4, 0, 16}), 0);
  // r refers to the shared result, so it has to be checked before the next Run replaces it.
  const ScriptValue& r = Run("buffer_get_address", {0});
  ASSERT_EQ(r.Kind(), VALUE_PTR);
  // The address is that of the buffer's own bytes, not of a copy.
  EXPECT_EQ(r.ptr, Buffer_Get(0)->Data());
  // A bad index still gives a value of pointer kind, so the kind alone does not tell success from
  // failure.
  EXPECT_EQ(Run("buffer_get_address", {5}).Kind(), VALUE_PTR);
  EXPECT_TRUE(Reported("buffer_get_address: Illegal Buffer Index"));
  Run("buffer_get_address", {"x"});
  EXPECT_TRUE(Reported("buffer_get_address: Illegal argument type"));
  Run("buffer_get_address", {});
  EXPECT_TRUE(Reported("buffer_get_address: Illegal argument count"));
}

TEST_F(BufferBuiltins, AsynchronousGroupsThroughTheBuiltins) {
  ASSERT_EQ(Number("buffer_create", {2, 0, 1}), 0);
  Run("buffer_write", {0, 13, "hi"});
  std::vector<int> events;
  static std::vector<int>* sink;
  sink = &events;
  // The lambda captures nothing and reaches the local list through the static pointer, which must
  // be set before an event can arrive.
  Async_SetDispatcher([](int event) { sink->push_back(event); });
  double first = Number("buffer_save_async", {0, "a.bin", 0, -1});
  double second = Number("buffer_save_async", {0, "b.bin", 0, -1});
  EXPECT_EQ(second, first + 1);
  Run("buffer_async_group_begin", {"slot"});
  // Inside a group a save returns -1 instead of an id of its own; the id comes from
  // buffer_async_group_end.
  EXPECT_EQ(Number("buffer_save_async", {0, "c.bin", 0, -1}), -1);
  EXPECT_GE(Number("buffer_async_group_end", {}), 0);
  Async_ProcessRequests();
  // Three events for three requests: one for each save outside a group and one for the group as a
  // whole.
  EXPECT_EQ(events, (std::vector<int>{72, 72, 72}));
  // A save outside a group goes below "default", and one inside goes below the name of its group.
  EXPECT_TRUE(fs::exists(root / "save" / "default" / "a.bin"));
  EXPECT_TRUE(fs::exists(root / "save" / "slot" / "c.bin"));
  // The dispatcher writes into the local events list, so it is removed before that list goes out
  // of scope.
  Async_SetDispatcher(nullptr);
  // Group faults are fatal; too few arguments are refused before any read.
  Run("buffer_async_group_end", {});
  EXPECT_TRUE(Value_Error_RunAborted());
  EXPECT_TRUE(Reported("no matching buffer_group_begin"));
  Run("buffer_save_async", {0, "x.bin"});
  EXPECT_TRUE(Reported("Illegal argument count"));
  EXPECT_EQ(Number("buffer_async_group_option", {"showdialog", 1}), 1);
  EXPECT_EQ(Number("buffer_async_group_option", {"savepadindex", 2}), 0);
  // A name that is not a text gives 0 without a report.
  EXPECT_EQ(Number("buffer_async_group_option", {3, 2}), 0);
  EXPECT_TRUE(Quiet());
}

TEST_F(BufferBuiltins, WithoutADeviceThereAreNoSurfacesOrVertexBuffers) {
  ASSERT_EQ(Number("buffer_create", {16, 0, 1}), 0);
  EXPECT_EQ(Number("buffer_get_surface", {0, 0, 0, 0, 0}), -1);
  EXPECT_TRUE(Reported("Error in buffer_get_surface(): surface does not exist"));
  // Neither buffer 3 nor surface 0 exists, and the message shows that the buffer is checked first.
  EXPECT_EQ(Number("buffer_get_surface", {3, 0, 0, 0, 0}), -1);
  EXPECT_TRUE(Reported("Error in buffer_get_surface(): Illegal Buffer Index"));
  EXPECT_EQ(Number("buffer_get_surface", {0, 0}), -1);
  EXPECT_TRUE(Reported("Error in buffer_get_surface(): Illegal argument count"));
  EXPECT_EQ(Number("buffer_set_surface", {}), -1);
  EXPECT_TRUE(Reported("Error in buffer_set_surface(): Not yet implemented."));
  EXPECT_EQ(Number("buffer_create_from_vertex_buffer", {0, 0, 1}), -1);
  EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."));
  EXPECT_EQ(Number("buffer_create_from_vertex_buffer_ext", {0, 0, 1, 0, 1}), -1);
  EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer_ext: Specified vertex buffer doesn't exist."));
  // On a fault this one returns 0, where the two create functions return -1.
  EXPECT_EQ(Number("buffer_copy_from_vertex_buffer", {0, 0, 1, 0, 0}), 0);
  EXPECT_TRUE(Reported("buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"));
  // The argument kinds are checked before the vertex buffer is looked up, so the type is reported
  // although the vertex buffer is missing too.
  EXPECT_EQ(Number("buffer_create_from_vertex_buffer", {0, "x", 1}), -1);
  EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer: Illegal argument type"));
}

// A stand-in device: surface 1 is 2 x 2, vertex buffer 0 holds 4 vertices of
// 3 bytes, 1 is frozen, 2 is empty.
const uint8_t kVertices[12] = {0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32};
// The three functions give the size of a surface, its pixels and the source of a vertex buffer. A
// result of false means that there is no such thing, whatever has been written to the outputs.
const BufferDeviceAccess kDevice = {
    [](int surface, int* w, int* h) {
      *w = *h = 2;
      return surface == 1;
    },
    [](int, uint32_t* pixels) {
      // The low byte counts the pixels and the other bytes are fixed, so a single byte in the
      // buffer shows which pixel and which channel landed there.
      for (uint32_t i = 0; i < 4; ++i) pixels[i] = 0xA0B0C000u + i;
      return true;
    },
    [](int index, BufferVertexSource* out) {
      if (index < 0 || index > 2) return false;
      *out = BufferVertexSource{kVertices, index == 2 ? 0 : 4, 3, index == 1};
      return true;
    },
};

TEST_F(BufferBuiltins, SurfacesAndVertexBuffersOfADevice) {
  // Installed for this test alone; TearDown takes it out again, as the test above relies on having
  // no device.
  BufferDevice_Install(&kDevice);
  ASSERT_EQ(Number("buffer_create", {20, 0, 1}), 0);
  Run("buffer_get_surface", {0, 1, 0, 2, 2});  // rows of 8 bytes at 2 and 12
  IBuffer* b = Buffer_Get(0);
  EXPECT_EQ(b->Data()[2], 0x00);  // blue of pixel 0
  EXPECT_EQ(b->Data()[5], 0xA0);  // its alpha
  EXPECT_EQ(b->Data()[12], 0x02);  // pixel 2 starts the second row
  EXPECT_EQ(b->Data()[10], 0x00);  // the gap is left alone
  std::vector<uint8_t> before(b->Data(), b->Data() + 20);
  Run("buffer_get_surface", {0, 1, 0, 5, 2});  // the second row would end at 23
  // From offset 5 the first row would fit in bytes 5 to 12, but nothing at all is written and
  // nothing is reported.
  EXPECT_EQ(std::vector<uint8_t>(b->Data(), b->Data() + 20), before);
  EXPECT_TRUE(Quiet());

  double made = Number("buffer_create_from_vertex_buffer", {0, 1, 4});
  ASSERT_GE(made, 0);
  IBuffer* copy = Buffer_Get(static_cast<int>(made));
  // Four vertices of 3 bytes make 12. The alignment of 4 does not pad the vertices.
  EXPECT_EQ(copy->Size(), 12);
  EXPECT_EQ(copy->Kind(), BUFFER_GROW);
  EXPECT_EQ(std::memcmp(copy->Data(), kVertices, 12), 0);
  double ext = Number("buffer_create_from_vertex_buffer_ext", {0, 0, 1, 2, 10});  // cut to 2 vertices
  ASSERT_GE(ext, 0);
  EXPECT_EQ(Buffer_Get(static_cast<int>(ext))->Size(), 6);
  // Vertices 2 and 3 are the ones left from the start vertex, which makes 6 bytes beginning with
  // 20.
  EXPECT_EQ(Buffer_Get(static_cast<int>(ext))->Data()[0], 20);
  EXPECT_TRUE(Quiet());

  struct Fault {
    double vertexBuffer, alignment;
    const char* message;
  };
  const Fault faults[] = {
      {1, 1, "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer."},
      {2, 1, "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."},
      {0, 2000, "buffer_create_from_vertex_buffer: Illegal alignment size"},
  };
  // Each row breaks one rule: a frozen source, an empty one, and an alignment above 1024.
  for (const Fault& f : faults) {
    EXPECT_EQ(Number("buffer_create_from_vertex_buffer", {f.vertexBuffer, 0, f.alignment}), -1);
    EXPECT_TRUE(Reported(f.message)) << f.message;
  }
  EXPECT_EQ(Number("buffer_create_from_vertex_buffer_ext", {0, 0, 1, 1, 0}), -1);
  EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."));
  // The vertices are numbered 0 to 3, so 4 is the first start out of range.
  EXPECT_EQ(Number("buffer_create_from_vertex_buffer_ext", {0, 0, 1, 4, 1}), -1);
  EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."));

  ASSERT_EQ(Number("buffer_create", {4, 2, 1}), 3);  // a wrap destination
  Run("buffer_copy_from_vertex_buffer", {0, 1, 2, 3, 2});  // 6 bytes from vertex 1, at 2
  // The bytes 10 11 go to offsets 2 and 3, then 12 20 wrap round to 0 and 1, and 21 22 overwrite
  // the first two.
  EXPECT_EQ(Bytes(3), (std::vector<uint8_t>{12, 20, 21, 22}));
  Run("buffer_copy_from_vertex_buffer", {1, 0, 1, 3, 0});
  EXPECT_TRUE(Reported("buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer."));
  Run("buffer_copy_from_vertex_buffer", {2, 0, 1, 3, 0});
  EXPECT_TRUE(Reported("buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer."));
  Run("buffer_copy_from_vertex_buffer", {0, 0, 0, 3, 0});
  EXPECT_TRUE(Reported("buffer_copy_from_vertex_buffer: Specified number of verts invalid."));
  Run("buffer_copy_from_vertex_buffer", {0, 9, 1, 3, 0});
  EXPECT_TRUE(Reported("buffer_copy_from_vertex_buffer: Specified start vertex out of range."));
  Run("buffer_copy_from_vertex_buffer", {0, 0, 1, 9, 0});
  EXPECT_TRUE(Reported("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"));
}

}  // namespace

// Bytecode in the data file: the builder compiles every unit with source and
// writes its bytecode and debug information beside the source; the loader
// validates each buffer, refuses a damaged one naming its code entry, and
// runs the rest without compiling. A file of the older format (source only)
// is compiled at load as before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Function.h"
#include "Function/Function_Service.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Code/VM_Format.h"
#include "Object/Object_GameFixture.h"
#include "Object/Object_Motion.h"
#include "Data/Data_ChunkCheck.h"
#include "Data/Data_ChunkFormat.h"

namespace {

using namespace datafile;

// Scripts that call each other and a built-in, a string constant, an event
// and a room's creation code; the results land in globals.
vxbuilder::GameDef SourceGame() {
  vxbuilder::GameDef g;
  g.header.displayName = "Bytecode";
  auto script = [&](const std::string& name, const std::string& source) {
    g.scripts.push_back(vxbuilder::ScriptDef{name, g.AddCode("Script_" + name, source)});
  };
  script("scr_add", "return argument0 + argument1");
  script("scr_join", "var s;\ns = \"<\";\ns += argument0;\nreturn s + \">\"");
  vxbuilder::ObjectDef o;
  o.name = "obj_counter";
  o.events.push_back({0, 0, g.AddCode("Object_obj_counter_Create_0", std::string("global.made = scr_add(1, 0)"))});
  g.objects.push_back(o);
  vxbuilder::RoomDef r;
  r.name = "rm_first";
  r.code = g.AddCode("Room_rm_first_Create",
                     std::string("global.total = scr_add(2, 3) * 10\n"
                                 "global.text = scr_join(string(7) + \"ab\")"));
  r.instances.push_back({0, 0, 0, 100001, -1});
  g.rooms.push_back(r);
  return g;
}

class DataFileBytecode : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The runner's built-ins and constants: the builder compiles with them.
    Code_Reset();
    Code_Constant_Init();
    Vexa_Functions_RegisterConstants();
    Function_RegisterAll();
  }
  // Opens and loads the file; false with *error when it is refused.
  bool Open(const std::vector<uint8_t>& bytes, std::string* error) {
    m_bytes = bytes;
    char* why = nullptr;
    if (!DataFile_Use(m_bytes.data(), m_bytes.size(), "test.win", &why)) {
      *error = why ? why : "";
      MemoryManager_Free(why);
      return false;
    }
    return LoadGameData(error);
  }
  // The runner's start-up steps that compile, then the first room.
  void Prepare() {
    Code_Constant_Prepare();
    Script_Prepare();
    TimeLine_Prepare();
    Object_Prepare();
    Room_Prepare();
  }
  std::string Global(const char* name) {
    ScriptValue v = Value_MakeUndefined();
    Variable_GetGlobal(Code_Variable_FindOrAdd(name), ARRAY_INDEX_NONE, &v);
    std::string text = v.Kind() == VALUE_STRING ? std::string("\"") + (v.str ? v.str : "") + "\""
                                                : std::to_string(int(v.real));
    ReleaseValue(&v);
    return text;
  }
  // The listing without the hex column: a string constant's operand is an
  // index into a different table, its text (in the listing) the same.
  static std::string Listing(const VMBuffer* code) {
    std::string all, out;
    VM_Disassemble(code, &all);
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find('\n', at);
      std::string line = all.substr(at, end - at);
      out += line.substr(0, 8) + line.substr(std::min<size_t>(36, line.size())) + "\n";
      at = end + 1;
    }
    return out;
  }
  // Builds, opens and starts the game: the units compiled at load, and
  // what the game's code leaves in the globals.
  void BuildAndRun(const vxbuilder::GameDef& g, int compiledAtLoad) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
    ASSERT_TRUE(Open(bytes, &error)) << error;
    Prepare();
    EXPECT_EQ(Code_CompileCount, compiledAtLoad);
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(Global("total"), "50");
    EXPECT_EQ(Global("text"), "\"<7ab>\"");
    EXPECT_EQ(Global("made"), "1");
  }
  // The CODE entry of a code index in the open file.
  uint32_t Entry(int32_t index) const {
    const DataChunk* c = DataFile_Image().Find(TAG_CODE);
    return DataFile_U32(c->body + 4 + 4 * uint32_t(index));
  }
  std::vector<uint8_t> m_bytes;
};

// Built with bytecode: no unit is compiled at load, the game runs, and each
// unit's bytecode is what the run-time compiler makes of its source.
TEST_F(DataFileBytecode, BuiltBytecodeRunsWithoutACompileAndMatchesTheCompiler) {
  vxbuilder::GameDef g = SourceGame();
  g.bytecode = true;
  BuildAndRun(g, 0);
  EXPECT_EQ(errors, "");
  int units = 0;
  for (int32_t i = 0; i < Code_Count; i++) {
    CCode* loaded = Code_Get(i);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->m_bytecode, nullptr) << loaded->m_name;
    ASSERT_NE(loaded->m_debugInfo, nullptr) << loaded->m_name;
    CCode fresh(loaded->m_kind, loaded->m_source, "fresh");
    ASSERT_TRUE(CCode::Compile(&fresh, "fresh"));
    EXPECT_EQ(Listing(loaded->m_bytecode), Listing(fresh.m_bytecode)) << loaded->m_name;
    ASSERT_EQ(loaded->m_debugInfo->length, fresh.m_debugInfo->length);
    EXPECT_EQ(std::memcmp(loaded->m_debugInfo->data, fresh.m_debugInfo->data, size_t(fresh.m_debugInfo->length)), 0);
    units++;
  }
  EXPECT_EQ(units, 4);
}

// A game of the format before bytecode (source only) loads, is compiled at
// load and runs the same.
TEST_F(DataFileBytecode, SourceOnlyFileOfTheOlderFormatStillRuns) {
  vxbuilder::GameDef g = SourceGame();
  g.header.format = 13;
  BuildAndRun(g, 4);
}

// Each damaged buffer is refused before anything runs, the message naming
// the code entry and the validator's fault; what lies outside the chunk is
// refused by the file's checks already.
TEST_F(DataFileBytecode, DamagedBytecodeIsRefusedNamingTheEntry) {
  vxbuilder::GameDef g = SourceGame();
  g.bytecode = true;
  std::vector<uint8_t> built;
  std::string error;
  ASSERT_TRUE(vxbuilder::Builder_Write(g, &built, &error)) << error;
  // Code index 0 is scr_add: its bytecode's first word and its size.
  ASSERT_TRUE(Open(built, &error)) << error;
  const uint32_t entry = Entry(0), code = DataFile_U32(entry + CODE_BYTECODE);
  const uint32_t size = DataFile_U32(entry + CODE_BYTECODE_SIZE);
  ASSERT_GE(size, 8u);
  Code_Free();
  DataFile_Release();
  // Each case writes two words at a place in scr_add's code (its first
  // instruction is a push.v: a word and a 4-byte operand).
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t words[2];
    const char* expected;
  } cases[] = {
      {"branch out of the code", code, {VM_Word(OP_B, 0, 0, 0) | 0x7FFFFFu, VM_Word(OP_PUSH, VT_E, 0, 0)},
       "branch target is not an instruction"},
      {"unknown built-in", code, {VM_Word(OP_CALL, VT_I, 0, 0), 99999}, "unknown built-in function"},
      {"string outside the tables", code, {VM_Word(OP_PUSH, VT_S, 0, 0), 0x7FFFFFF0}, "string index outside"},
      {"operand past the end", code + size - 8, {VM_Word(OP_PUSH, VT_E, 0, 0), VM_Word(OP_PUSH, VT_D, 0, 0)},
       "operand runs past the end"},
      // Sound to the validator, hostile all the same: a number popped and
      // freed as a text.
      {"a number taken for a text", code, {VM_Word(OP_PUSH, VT_E, 0, 0), VM_Word(OP_POPZ, VT_S, 0, 0)},
       "stack does not fit the instruction"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = built;
    std::memcpy(&bytes[c.at], c.words, 8);
    std::string why;
    EXPECT_FALSE(Open(bytes, &why)) << c.what;
    EXPECT_NE(why.find("code entry 0 (Script_scr_add)"), std::string::npos) << c.what << ": " << why;
    EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
    Code_Free();
    DataFile_Release();
  }
  // Bytecode reaching past its chunk never gets to the validator.
  std::vector<uint8_t> bytes = built;
  const uint32_t huge = 0x7FFFFFF0;
  std::memcpy(&bytes[entry + CODE_BYTECODE_SIZE], &huge, 4);
  char* why = nullptr;
  EXPECT_FALSE(DataFile_Use(bytes.data(), bytes.size(), "test.win", &why));
  EXPECT_NE(std::string(why ? why : "").find("the bytecode"), std::string::npos) << (why ? why : "");
  MemoryManager_Free(why);
}

}  // namespace

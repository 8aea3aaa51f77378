// The header's format number decides the option flags and the Steam id; the
// options' layout decides the audio system.
#include <gtest/gtest.h>

#include <cstring>

#include "Run/DataFile_Fixture.h"
#include "Data/Data_ChunkFormat.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_Image.h"
#include "Run/Run_Header.h"
#include "Variable/Variable_List.h"

using namespace datafile;

namespace {

struct HeaderCase {
  uint32_t format;
  uint64_t flags;
  int32_t steam;
};

void Load(std::vector<uint8_t>& bytes) {
  char* why = nullptr;
  ASSERT_TRUE(DataFile_Use(bytes.data(), bytes.size(), "h.win", &why)) << why;
  const DataImage& img = DataFile_Image();
  Header_Load(DataFileBase + img.Find(TAG_GEN8)->body, img.Find(TAG_GEN8)->size);
  Options_Load(DataFileBase + img.Find(TAG_OPTN)->body, img.Find(TAG_OPTN)->size);
}

TEST(Header, FormatNumberDecidesFlagsAndSteamId) {
  const HeaderCase cases[] = {
      {11, ~uint64_t(0), 0},  // below 12 every option bit is set
      {12, OPTION_NO_EXTERNALS, 0},  // the Steam id is read only above 12
      {13, OPTION_NO_EXTERNALS, 4321},
  };
  for (const HeaderCase& c : cases) {
    vxbuilder::GameDef g = TestGame();
    g.header.format = c.format;
    g.header.optionFlags = OPTION_NO_EXTERNALS;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error));
    Header_Reset();
    Load(bytes);
    EXPECT_EQ(Run_FormatNumber, c.format);
    EXPECT_EQ(Run_OptionFlags, c.flags) << c.format;
    EXPECT_EQ(Run_SteamAppId, c.steam) << c.format;
    EXPECT_TRUE(Run_SteamSwitch);  // 0x1000
    EXPECT_STREQ(Run_ConfigName, "Default");
    EXPECT_EQ(Run_RoomOrderCount, 1);
    EXPECT_EQ(Run_RoomOrder[0], 0);
    DataFile_Release();
  }
}

TEST(Header, OlderOptionsLayoutPicksTheAudioSystemFromWordThree) {
  for (uint32_t word3 : {0u, 1u}) {
    vxbuilder::GameDef g = TestGame();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error));
    DataImage img;
    ASSERT_TRUE(img.Open(bytes.data(), bytes.size(), nullptr));
    uint32_t body = img.Find(TAG_OPTN)->body;
    uint32_t zero = 0;
    std::memcpy(&bytes[body], &zero, 4);
    std::memcpy(&bytes[body + 12], &word3, 4);
    Header_Reset();
    Load(bytes);
    EXPECT_EQ(Run_NewAudio, word3 != 0);
    EXPECT_EQ(Options_VersionMajor, 0);  // the older layout has no named options
    DataFile_Release();
  }
}

}  // namespace

// The options' variable-read flag switches the variable lists: a variable a
// list does not hold then reads as a failure with its marker value.
TEST(Header, VariableReadOptionReachesTheVariableLists) {
  for (bool on : {true, false}) {
    vxbuilder::GameDef g = TestGame();
    g.options.flags = on ? OPTN_FLAG_VARIABLE_READ : 0;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error));
    Header_Reset();
    Load(bytes);
    EXPECT_EQ(Run_VariableReadOption, on);
    CVariableList list;
    ScriptValue v = Value_MakeUndefined();
    EXPECT_EQ(list.Get(100123, ARRAY_INDEX_NONE, &v), !on);
    EXPECT_EQ(v.real, on ? VARIABLE_MISSING_VALUE : 0.0);
    DataFile_Release();
  }
  Header_Reset();
  EXPECT_FALSE(Variable_ReadOption);
}

// Secure map files: a round trip on this machine, and refusal of any file
// whose signature or content was changed.
#include "IO/IO_SecureMap.h"

#include <gtest/gtest.h>

#include <string>

#include "Function/Function_Data_Structures.h"
#include "Function/Function_FileTestSupport.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// Built-ins are called by name with plain file names here, while the checks read the same file
// straight from the sandbox's save area.
class SecureMap : public FileBuiltinTest {
 protected:
  void SetUp() override {
    FileBuiltinTest::SetUp();
    Function_Data_Structures_Register();  // the file family installed the secure map routines
  }
  // One entry of each kind: a string, a number with a fraction and a nested list, so a round trip
  // has to bring back text, reals and containers.
  int32_t MakeMap() {
    int32_t m = DsMap_Create();
    DsMap_AddString(m, "name", "hero");
    DsMap_AddReal(m, "gold", 120.5);
    int32_t list = DsList_Create();
    ScriptValue v = Value_MakeReal(3);
    DsList_Get(list)->Add(&v);
    DsMap_AddList(m, "items", list);
    return m;
  }
  std::string file() { return box.save + "/profile.sav"; }
};

TEST_F(SecureMap, RoundTripGivesANewMapWithTheSameContent) {
  int32_t m = MakeMap();
  // The result 0 proves little, since saving a map that does not exist gives 0 too; the file's
  // bytes are the evidence.
  EXPECT_EQ(Number("ds_map_secure_save", {m, "profile.sav"}), 0);
  std::string bytes = Sandbox::Read(file());
  ASSERT_GT(bytes.size(), SECURE_SIGNATURE_SIZE);
  EXPECT_EQ(bytes.substr(0, SECURE_SIGNATURE_SIZE).find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(bytes.substr(SECURE_SIGNATURE_SIZE, 4), "eyAi");  // Base64 of the JSON text's "{ \""
  EXPECT_EQ(bytes.find('\n'), std::string::npos);

  double loaded = Number("ds_map_secure_load", {"profile.sav"});
  ASSERT_GE(loaded, 0);
  int32_t n = static_cast<int32_t>(loaded);
  EXPECT_NE(n, m);
  ScriptValue key = MakeString("name");
  EXPECT_STREQ(DsMap_Get(n)->Find(&key)->value.str, "hero");
  Value_SetString(&key, "gold");
  EXPECT_EQ(DsMap_Get(n)->Find(&key)->value.real, 120.5);
  Value_SetString(&key, "items");
  const ScriptValue& items = DsMap_Get(n)->Find(&key)->value;
  // A nested list travels as a real holding the list's id, with the mark in the kind telling it
  // from a plain number.
  ASSERT_EQ(items.kind, VALUE_REAL | DS_MARK_LIST);
  EXPECT_EQ(DsList_Get(static_cast<int32_t>(items.real))->Get(0)->real, 3.0);
  ReleaseValue(&key);
  EXPECT_EQ(DsMap_Get(m)->Size(), 3);  // the saved map is untouched
}

TEST_F(SecureMap, AnyChangedCharacterIsRefused) {
  Run("ds_map_secure_save", {MakeMap(), "profile.sav"});
  const std::string good = Sandbox::Read(file());
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string sigChange = good, bodyChange = good;
  // The replacement always differs from the old character yet stays a lowercase hex digit, so the
  // signature is wrong but still well formed.
  sigChange[5] = sigChange[5] == 'a' ? 'b' : 'a';
  bodyChange[SECURE_SIGNATURE_SIZE + 10] = bodyChange[SECURE_SIGNATURE_SIZE + 10] == 'A' ? 'B' : 'A';
  // Cutting or adding four characters is one whole Base64 group, so the length alone does not give
  // these two away.
  const Case cases[] = {
      {"signature", sigChange},
      {"body", bodyChange},
      {"truncated", good.substr(0, good.size() - 4)},
      {"appended", good + "QUJD"},
      {"short", good.substr(0, 40)},
      {"empty", ""},
  };
  int32_t mapsBefore;
  DS_GetMaps(&mapsBefore);
  for (const Case& c : cases) {
    Sandbox::Write(file(), c.bytes);
    EXPECT_EQ(Number("ds_map_secure_load", {"profile.sav"}), -1) << c.what;
  }
  int32_t mapsAfter;
  DS_GetMaps(&mapsAfter);
  EXPECT_EQ(mapsAfter, mapsBefore);  // no map made
  EXPECT_EQ(Number("ds_map_secure_load", {"missing.sav"}), -1);
  // The untouched bytes load again, so the refusals came from the changes and not from the path or
  // an earlier failure.
  Sandbox::Write(file(), good);
  EXPECT_GE(Number("ds_map_secure_load", {"profile.sav"}), 0);
}

TEST_F(SecureMap, NoMapNothingWritten) {
  // This test makes no map, so 42 names none.
  EXPECT_EQ(Number("ds_map_secure_save", {42, "none.sav"}), 0);
  EXPECT_FALSE(Sandbox::Exists(box.save + "/none.sav"));
}

}  // namespace

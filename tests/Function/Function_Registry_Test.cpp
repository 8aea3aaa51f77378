// The registry built-ins keep named texts in memory.
#include <gtest/gtest.h>

#include "Function/Function_FileTestSupport.h"

namespace {

using Registry = FileBuiltinTest;

TEST_F(Registry, ValuesAreTextsAndNamesIgnoreCase) {
  // A real is kept as text with six decimals, which is why the string read gives "1.500000".
  Run("registry_write_real", {"Volume", 1.5});
  EXPECT_EQ(Text("registry_read_string", {"volume"}), "1.500000");
  EXPECT_EQ(Number("registry_read_real", {"VOLUME"}), 1.5);
  // Replaces the same entry despite the different case. Reading it as a real takes the leading
  // number and ignores the x.
  Run("registry_write_string", {"VOLUME", "0.25x"});
  EXPECT_EQ(Number("registry_read_real", {"Volume"}), 0.25);
  EXPECT_EQ(Number("registry_exists", {"volume"}), 1);
  EXPECT_EQ(Number("registry_exists", {"other"}), 0);
  EXPECT_EQ(Text("registry_read_string", {"other"}), "");
  EXPECT_EQ(Number("registry_read_real", {"other"}), 0);
  // A name must be a string, so neither of these writes stores a value.
  Run("registry_write_string", {1.0, "ignored"});
  Run("registry_write_real", {1.0, 2.0});
  EXPECT_EQ(Text("registry_read_string", {1.0}), "");
}

TEST_F(Registry, KeyPathFormsKeepNothing) {
  // The forms with a key path accept their arguments and store nothing, not even under the plain
  // name, as the last two checks show.
  Run("registry_write_string_ext", {"Software\\Game", "ext", "v"});
  Run("registry_write_real_ext", {"Software\\Game", "ext", 1.0});
  Run("registry_set_root", {1});
  EXPECT_EQ(Text("registry_read_string_ext", {"Software\\Game", "ext"}), "");
  EXPECT_EQ(Number("registry_read_real_ext", {"Software\\Game", "ext"}), 0);
  EXPECT_EQ(Number("registry_exists_ext", {"Software\\Game", "ext"}), 0);
  EXPECT_EQ(Number("registry_exists", {"ext"}), 0);
  EXPECT_EQ(Text("registry_read_string", {"ext"}), "");
}

}  // namespace

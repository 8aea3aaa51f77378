// Memory streams load whole files through the save-area rules once the file
// built-ins are registered: the save area first, then the game's folder.
#include <gtest/gtest.h>

#include "Function/Function_File.h"
#include "IO_Sandbox.h"
#include "Support/Support_Stream.h"

TEST(StreamFiles, LoadFileReadsTheSaveAreaThenTheGameFolder) {
  Sandbox box;
  Function_File_Register();
  Sandbox::Write(box.save + "/both.bin", "save");
  Sandbox::Write(box.game + "/both.bin", "game");
  Sandbox::Write(box.game + "/game_only.bin", "beside");

  const struct {
    const char* name;
    bool found;
    const char* bytes;
  } cases[] = {{"both.bin", true, "save"}, {"game_only.bin", true, "beside"}, {"missing.bin", false, ""}};
  for (const auto& c : cases) {
    CStream stream;
    ASSERT_EQ(stream.LoadFile(c.name, 0), c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.data), static_cast<size_t>(stream.size)), c.bytes)
        << c.name;
  }
  Stream_SetFileReader(nullptr);
}

// The runner's own names in the save area (the records of sets of files
// moving in, under ".vxsets", and the temporaries of writes and sets) across
// the file built-ins: no built-in reads, lists, writes, moves, copies or
// deletes them, and an archive holding such entries is unpacked without
// them, one line each.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Function/Function_Buffer.h"
#include "Function/Function_FileTestSupport.h"
#include "Function/Function_Ini.h"

namespace {

namespace fs = std::filesystem;

class OwnNames : public FileBuiltinTest {
 protected:
  void SetUp() override {
    FileBuiltinTest::SetUp();
    Function_Buffer_Register();
    live = "slot.sav.vxsave-partial." + std::to_string(getpid());
    // What the runner keeps there: a set's record and a write under way
    // (of this live process), and an ordinary save beside them.
    Sandbox::Write(box.save + "/.vxsets/999999999.1.vxset", "record");
    Sandbox::Write(box.save + "/" + live, "being written");
    Sandbox::Write(box.save + "/slot.sav", "the save");
  }
  // Every file below the save area with its bytes.
  std::map<std::string, std::string> Area() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(box.save))
      files[e.path().string()] = e.is_regular_file() ? Sandbox::Read(e.path().string()) : "<folder>";
    return files;
  }
  std::string live;
};

TEST_F(OwnNames, NoFileBuiltInReachesTheRunnersOwnNames) {
  const std::vector<std::string> names = {
      ".vxsets/999999999.1.vxset", ".vxsets/999999999.2.vxset", ".vxsets", "sub/.vxsets/1.1.vxset",
      live,                        "slot.sav.vxsave-old.42",     "x/.set.vxsave-partial.7.0/slot.sav",
      "..\\" + std::string(".vxsets") + "\\..\\.vxsets\\3.1.vxset",
  };
  using Op = std::function<double(const std::string&)>;
  const std::vector<std::pair<const char*, Op>> ops = {
      {"file_exists", [&](const std::string& n) { return Number("file_exists", {n}); }},
      {"file_text_open_read", [&](const std::string& n) { return Number("file_text_open_read", {n}) >= 0 ? 1 : 0; }},
      {"file_bin_open read", [&](const std::string& n) { return Number("file_bin_open", {n, 0}) >= 0 ? 1 : 0; }},
      {"buffer_load", [&](const std::string& n) { return Number("buffer_load", {n}) >= 0 ? 1 : 0; }},
      {"file_attributes", [&](const std::string& n) { return Number("file_attributes", {n, 0}); }},
      {"directory_exists", [&](const std::string& n) { return Number("directory_exists", {n}); }},
      {"file_find_first", [&](const std::string& n) {
         const std::string found = Text("file_find_first", {n, 16});
         Run("file_find_close");
         return found.empty() ? 0 : 1;
       }},
      {"file_text_open_write", [&](const std::string& n) {
         const double f = Number("file_text_open_write", {n});
         if (f < 0) return 0;
         Run("file_text_write_string", {f, "planted"});
         Run("file_text_close", {f});
         return 1;
       }},
      {"file_text_open_append", [&](const std::string& n) {
         const double f = Number("file_text_open_append", {n});
         if (f < 0) return 0;
         Run("file_text_close", {f});
         return 1;
       }},
      {"file_bin_open write", [&](const std::string& n) {
         const double f = Number("file_bin_open", {n, 1});
         if (f < 0) return 0;
         Run("file_bin_write_byte", {f, 65});
         Run("file_bin_close", {f});
         return 1;
       }},
      {"buffer_save", [&](const std::string& n) {
         const double b = Number("buffer_create", {8, 0, 1});
         Run("buffer_save", {b, n});
         Run("buffer_delete", {b});
         return 0;  // judged by the area below
       }},
      {"file_copy to", [&](const std::string& n) { return Number("file_copy", {"slot.sav", n}) == 0 ? 1 : 0; }},
      {"file_copy from", [&](const std::string& n) { return Number("file_copy", {n, "copy.sav"}) == 0 ? 1 : 0; }},
      {"file_rename to", [&](const std::string& n) { return Number("file_rename", {"slot.sav", n}); }},
      {"file_rename from", [&](const std::string& n) { return Number("file_rename", {n, "moved.sav"}); }},
      {"file_delete", [&](const std::string& n) { return Number("file_delete", {n}); }},
      {"directory_create", [&](const std::string& n) { return Number("directory_create", {n + "/made"}); }},
      {"directory_destroy", [&](const std::string& n) {
         Run("directory_destroy", {n});
         return 0;  // judged by the area below
       }},
      {"ini write", [&](const std::string& n) {
         Run("ini_open", {n});
         Run("ini_write_string", {"s", "k", "v"});
         Run("ini_close");
         return 0;  // judged by the area below
       }},
  };
  const auto before = Area();
  for (const auto& [what, op] : ops) {
    for (const std::string& n : names) {
      SCOPED_TRACE(std::string(what) + " " + n);
      EXPECT_EQ(op(n), 0);
      EXPECT_EQ(Area(), before);
    }
  }
  // A search of the whole area lists the game's files only.
  std::vector<std::string> listed;
  for (std::string n = Text("file_find_first", {"*", 16}); !n.empty(); n = Text("file_find_next")) listed.push_back(n);
  Run("file_find_close");
  EXPECT_EQ(listed, std::vector<std::string>{"slot.sav"});
  EXPECT_NE(box.debugLog.find("Error! not allowing save with filename '" + box.save + "/.vxsets/999999999.2.vxset'"),
            std::string::npos)
      << box.debugLog;
}

// A downloaded level pack that holds a set's record and a temporary: the
// levels are unpacked, those entries are not, one line each.
TEST_F(OwnNames, AnArchiveIsUnpackedWithoutTheRunnersOwnNames) {
  const std::string archive = box.save + "/levels.zip";
  int error = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"level1.txt", "level one"},
      {".vxsets/999999999.5.vxset", "planted record"},
      {"pack/.vxsets/999999999.6.vxset", "planted record"},
      {"level2.txt.vxsave-partial.999999999", "planted temporary"},
      {".set.vxsave-partial.999999999.0/level1.txt", "planted scratch"},
  };
  for (const auto& [name, bytes] : entries)
    ASSERT_GE(zip_file_add(z, name.c_str(), zip_source_buffer(z, bytes.data(), bytes.size(), 0), 0), 0);
  ASSERT_EQ(zip_close(z), 0);
  EXPECT_EQ(Number("zip_unzip", {"levels.zip", box.save}), 5);
  EXPECT_EQ(Sandbox::Read(box.save + "/level1.txt"), "level one");
  EXPECT_EQ(Sandbox::Read(box.save + "/.vxsets/999999999.1.vxset"), "record");
  for (size_t i = 1; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].first);
    EXPECT_FALSE(Sandbox::Exists(box.save + "/" + entries[i].first));
    const std::string line = "UNZIP: skipping entry with a name of the runner's own: " + entries[i].first + "\n";
    const size_t at = box.debugLog.find(line);
    EXPECT_NE(at, std::string::npos) << box.debugLog;
    EXPECT_EQ(box.debugLog.find(line, at + 1), std::string::npos) << "one line";
  }
}

}  // namespace

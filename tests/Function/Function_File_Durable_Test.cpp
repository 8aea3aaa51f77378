// Every writer of the file built-ins on a save area that fails under it: a
// small file system that fills during the write, the same remounted
// read-only, a file its owner made read-only, a name too long. Each time
// the good file that was there keeps its bytes, nothing half-written is
// left beside it, the caller gets its failure value and the debug console
// one line naming the file and the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Function/Function_3D.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_FileTestSupport.h"
#include "IO/IO_Async.h"
#include "IO/IO_BufferAsync.h"
#include "IO/IO_Highscore.h"
#include "Support/Support_Data_Structures_Map.h"
#include "IO/IO_Mount.h"

namespace {

namespace fs = std::filesystem;

constexpr double kNone = NAN;  // a writer without a result to look at
constexpr double kOpen = -1e9;  // an open: -1 when the write fails there

class DurableWrites : public FileBuiltinTest {
 protected:
  void SetUp() override {
    FileBuiltinTest::SetUp();
    Function_Buffer_Register();
    Function_Data_Structures_Register();
    Function_3D_Register();
  }
  void TearDown() override {
    Highscore_Reset();
    FileBuiltinTest::TearDown();
  }

  struct Writer {
    const char* what;
    // Writes payload (bytes of the file) to the named file; the caller's
    // result, or kNone.
    std::function<double(const std::string& name, const std::string& payload)> run;
    // The result a failed write gives; for the opens (the write is theirs
    // only when it fails there), kOpen.
    double failure;
    // The line that says the failure: the road's, or the unpacker's own.
    const char* says = "Cannot write";
  };

  double TextWrite(const std::string& n, const std::string& payload, bool append) {
    const double f = Number(append ? "file_text_open_append" : "file_text_open_write", {n});
    if (f < 0) return f;
    Run("file_text_write_string", {f, payload});
    Run("file_text_close", {f});
    return f;
  }
  double BinWrite(const std::string& n, const std::string& payload, int mode) {
    const double f = Number("file_bin_open", {n, mode});
    if (f < 0) return f;
    for (char c : payload) Run("file_bin_write_byte", {f, double(uint8_t(c))});
    Run("file_bin_close", {f});
    return f;
  }
  double LegacyWrite(const std::string& n, const std::string& payload, bool append) {
    Run(append ? "file_open_append" : "file_open_write", {n});
    Run("file_write_string", {payload});
    Run("file_close");
    return kNone;
  }
  double BufferSave(const std::string& n, const std::string& payload, bool ext) {
    const double b = Number("buffer_create", {double(payload.size()), 0, 1});
    for (char c : payload) Run("buffer_write", {b, 1, double(uint8_t(c))});
    if (ext) Run("buffer_save_ext", {b, n, 0, double(payload.size())});
    else Run("buffer_save", {b, n});
    Run("buffer_delete", {b});
    return kNone;
  }
  double IniWrite(const std::string& n, const std::string& payload) {
    Run("ini_open", {n});
    Run("ini_write_string", {"section", "key", payload});
    Text("ini_close");
    return kNone;
  }
  double SecureSave(const std::string& n, const std::string& payload) {
    const double m = Number("ds_map_create");
    Run("ds_map_add", {m, "key", payload});
    Run("ds_map_secure_save", {m, n});
    Run("ds_map_destroy", {m});
    return kNone;
  }
  double Copy(const std::string& n, const std::string& payload) {
    Sandbox::Write(box.game + "/source.bin", payload);
    return Number("file_copy", {"source.bin", n});
  }
  double ModelSave(const std::string& n, const std::string& payload) {
    const double m = Number("d3d_model_create");
    Run("d3d_model_primitive_begin", {m, 4});
    for (size_t i = 0; i * 40 < payload.size(); ++i) Run("d3d_model_vertex", {m, double(i), double(i) * 2, 3.25});
    Run("d3d_model_primitive_end", {m});
    Run("d3d_model_save", {m, n});
    Run("d3d_model_destroy", {m});
    return kNone;
  }
  double Unzip(const std::string& n, const std::string& payload) {
    const std::string archive = box.game + "/pack.zip";
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return -99;
    zip_source_t* src = zip_source_buffer(z, payload.data(), payload.size(), 0);
    zip_file_add(z, n.c_str(), src, 0);
    zip_set_file_compression(z, 0, ZIP_CM_STORE, 0);
    zip_close(z);
    Number("zip_unzip", {"pack.zip", "."});
    return kNone;
  }

  std::vector<Writer> Writers() {
    return {
        {"file_text_open_write", [this](auto& n, auto& p) { return TextWrite(n, p, false); }, kOpen},
        {"file_text_open_append", [this](auto& n, auto& p) { return TextWrite(n, p, true); }, kOpen},
        {"file_bin_open 1", [this](auto& n, auto& p) { return BinWrite(n, p, 1); }, kOpen},
        {"file_bin_open 2", [this](auto& n, auto& p) { return BinWrite(n, p, 2); }, kOpen},
        {"file_open_write", [this](auto& n, auto& p) { return LegacyWrite(n, p, false); }, kNone},
        {"file_open_append", [this](auto& n, auto& p) { return LegacyWrite(n, p, true); }, kNone},
        {"buffer_save", [this](auto& n, auto& p) { return BufferSave(n, p, false); }, kNone},
        {"buffer_save_ext", [this](auto& n, auto& p) { return BufferSave(n, p, true); }, kNone},
        {"ini_close", [this](auto& n, auto& p) { return IniWrite(n, p); }, kNone},
        {"ds_map_secure_save", [this](auto& n, auto& p) { return SecureSave(n, p); }, kNone},
        {"file_copy", [this](auto& n, auto& p) { return Copy(n, p); }, -1},
        {"d3d_model_save", [this](auto& n, auto& p) { return ModelSave(n, p); }, kNone},
        {"zip_unzip", [this](auto& n, auto& p) { return Unzip(n, p); }, kNone,
         "UNZIP: Failed to write compressed file entry :o"},
    };
  }

  // Files with the road's temporary marks anywhere in the save area.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(box.save, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.find(".vxsave-") != std::string::npos) out.push_back(it->path().string());
    }
    return out;
  }
  size_t Count(const std::string& text) {
    size_t n = 0;
    for (size_t at = box.debugLog.find(text); at != std::string::npos; at = box.debugLog.find(text, at + 1)) ++n;
    return n;
  }

  static std::string Name(size_t i) { return "good" + std::to_string(i) + ".dat"; }

  // Runs every writer over a good file that must survive; why is the reason
  // the message must give; atOpen when the opens fail (rather than the close). The unpacker refuses a full file system itself
  // before it writes (its own bound), so it is left out there.
  void ExpectEveryWriterKeepsTheFile(const std::string& payload, const std::string& why, bool atOpen,
                                     bool withUnzip = true) {
    const std::vector<Writer> writers = Writers();
    for (size_t i = 0; i < writers.size(); ++i) {
      const Writer& w = writers[i];
      if (!withUnzip && std::string(w.what) == "zip_unzip") continue;
      SCOPED_TRACE(w.what);
      const std::string path = box.save + "/" + Name(i);
      const std::string good = Sandbox::Read(path);
      ASSERT_FALSE(good.empty());
      box.debugLog.clear();
      ClearErrors();
      const double result = w.run(Name(i), payload);
      EXPECT_EQ(Sandbox::Read(path), good);
      EXPECT_EQ(Leftovers(), std::vector<std::string>());
      if (w.failure == kOpen) {
        if (atOpen) {
          EXPECT_EQ(result, -1);
        } else {
          EXPECT_GE(result, 1);
        }
      } else if (!std::isnan(w.failure)) {
        EXPECT_EQ(result, w.failure);
      }
      EXPECT_EQ(Count(std::string(w.says) + " \"" + path + "\": " + why), 1u) << box.debugLog;
      EXPECT_EQ(Count(w.says), 1u) << box.debugLog;
      EXPECT_EQ(log, "") << "the failure is said once, on the debug console";
    }
  }
  // A good file for every writer.
  void PlantGoodFiles() {
    const std::vector<Writer> writers = Writers();
    for (size_t i = 0; i < writers.size(); ++i)
      Sandbox::Write(box.save + "/" + Name(i), "good bytes of " + std::string(writers[i].what) + std::string(3000, '.'));
  }

  TinyMount area;  // goes before the sandbox
};

TEST_F(DurableWrites, AFullSaveAreaKeepsEveryGoodFile) {
  VX_MOUNT_OR_SKIP(area, box.save, 2u << 20);
  PlantGoodFiles();
  area.LeaveFree(16 << 10);
  ExpectEveryWriterKeepsTheFile(std::string(256 << 10, 'x'), "No space left on device", false, false);
  // Room again: the same writer writes.
  fs::remove(box.save + "/.filler");
  EXPECT_EQ(TextWrite(Name(0), "new", false), 1);
  EXPECT_EQ(Sandbox::Read(box.save + "/" + Name(0)), "new");
}

TEST_F(DurableWrites, AReadOnlySaveAreaRefusesAtTheOpen) {
  VX_MOUNT_OR_SKIP(area, box.save, 2u << 20);
  PlantGoodFiles();
  area.ReadOnly(true);
  ExpectEveryWriterKeepsTheFile("new bytes", "Read-only file system", true);
  // A new file cannot be made either: the open says so and gives -1.
  box.debugLog.clear();
  EXPECT_EQ(Number("file_text_open_write", {"new.txt"}), -1);
  EXPECT_EQ(Number("file_bin_open", {"new.bin", 1}), -1);
  EXPECT_EQ(Count("Cannot write \"" + box.save + "/new.txt\": Read-only file system"), 1u) << box.debugLog;
  EXPECT_FALSE(Sandbox::Exists(box.save + "/new.txt"));
  area.ReadOnly(false);
}

// As root permission bits stop nothing: the owner's own mode says whether
// the file may change.
TEST_F(DurableWrites, AFileItsOwnerMadeReadOnlyIsNotReplaced) {
  PlantGoodFiles();
  for (const auto& e : fs::directory_iterator(box.save))
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ExpectEveryWriterKeepsTheFile("new bytes", "the file is read-only", true);
  box.debugLog.clear();
  EXPECT_EQ(Number("file_rename", {Name(1), Name(0)}), 0);
  EXPECT_TRUE(Sandbox::Exists(box.save + "/" + Name(1)));
  EXPECT_EQ(Count("Cannot write \"" + box.save + "/" + Name(0) + "\": the file is read-only"), 1u) << box.debugLog;
}

TEST_F(DurableWrites, ANameTooLongFailsAtTheOpen) {
  const std::string name(300, 'n');
  EXPECT_EQ(Number("file_text_open_write", {name}), -1);
  EXPECT_EQ(Number("file_bin_open", {name, 1}), -1);
  EXPECT_EQ(Count("Cannot write \"" + box.save + "/" + name + "\": File name too long"), 2u) << box.debugLog;
  // A name of 250 characters, whose temporary name would be longer, is fine.
  const std::string fits(250, 'f');
  const double f = Number("file_text_open_write", {fits});
  ASSERT_GE(f, 0);
  Run("file_text_write_string", {f, "fits"});
  Run("file_text_close", {f});
  EXPECT_EQ(Sandbox::Read(box.save + "/" + fits), "fits");
}

// The highscore table and a saved ini go through the same road: a table
// written over a read-only area stays as it was.
TEST_F(DurableWrites, TheHighscoreTableKeepsItsFile) {
  VX_MOUNT_OR_SKIP(area, box.save, 1u << 20);
  Highscore_Add("first", 10);
  Highscore_Save();
  const std::string good = Sandbox::Read(box.save + "/hiscore.dat");
  ASSERT_FALSE(good.empty());
  Highscore_Add("second", 20);
  area.LeaveFree(0);
  box.debugLog.clear();
  Highscore_Save();
  EXPECT_EQ(Sandbox::Read(box.save + "/hiscore.dat"), good);
  EXPECT_EQ(Count("Cannot write \"" + box.save + "/hiscore.dat\""), 1u) << box.debugLog;
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

// A buffer saved asynchronously over a file its owner made read-only and on
// a full area: the request's status is 0, the file keeps its bytes, the
// failure is said once.
double g_status = -1;
TEST_F(DurableWrites, AsynchronousSavesKeepTheFileToo) {
  VX_MOUNT_OR_SKIP(area, box.save, 1u << 20);
  Async_SetDispatcher([](int) {
    g_status = -1;
    if (CDS_Map* m = DsMap_Get(AsyncLoadIndex))
      for (DsMapNode* n = m->FirstNode(); n; n = m->NextNode(n))
        if (std::string(n->entry.key.str) == "status") g_status = n->entry.value.real;
  });
  const std::string file = box.save + "/default/kept.bin";
  Sandbox::Write(file, "good");
  const double b = Number("buffer_create", {double(64 << 10), 0, 1});
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "read-only file");
    if (full) {
      fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
      area.LeaveFree(8 << 10);
    } else {
      fs::permissions(file, fs::perms::owner_read);
    }
    box.debugLog.clear();
    Run("buffer_save_async", {b, "kept.bin", 0, double(64 << 10)});
    Async_ProcessRequests();
    EXPECT_EQ(g_status, 0);
    EXPECT_EQ(Sandbox::Read(file), "good");
    EXPECT_EQ(Count("Cannot write \"" + file + "\""), 1u) << box.debugLog;
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
  }
  BufferAsync_Reset();
  Async_FreeAll();
  Async_SetDispatcher(nullptr);
}

}  // namespace

// Hostile file names across the file built-ins: nothing outside the save
// area and the game's folder is created, changed, removed or read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "Function/Function_Buffer.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_FileTestSupport.h"
#include "Function/Function_Ini.h"
#include "Base/IniFile.h"
#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"

namespace {

namespace fs = std::filesystem;

class HostileNames : public FileBuiltinTest {
 protected:
  void SetUp() override {
    FileBuiltinTest::SetUp();
    Function_Buffer_Register();
    Function_Data_Structures_Register();
    Sandbox::Write(box.root + "/outside.txt", "secret");
    Sandbox::Write(box.game + "/inside.txt", "bundled");
    Sandbox::Write(box.save + "/mine.txt", "mine");
    mkfifo((box.save + "/pipe").c_str(), 0600);
    fs::create_directories(box.save + "/folder");
  }

  // Every file outside the save area, with its bytes.
  std::map<std::string, std::string> Outside() {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(box.root); it != fs::recursive_directory_iterator(); ++it) {
      const std::string path = it->path().string();
      if (path.rfind(box.save, 0) == 0) continue;
      files[path] = it->is_regular_file() ? Sandbox::Read(path) : "<" + std::to_string(int(it->status().type())) + ">";
    }
    return files;
  }
};

TEST_F(HostileNames, NothingOutsideTheSaveAreaIsWrittenOrRead) {
  const std::string absolute = box.root + "/outside.txt";
  const std::string created = box.root + "/created.txt";
  const std::vector<std::string> names = {
      absolute,          created,          "../outside.txt",         "../../outside.txt",
      "../../../created.txt", "a/../../../outside.txt", "..\\..\\outside.txt", "../../game/inside.txt",
      "/tmp/../" + absolute.substr(1), std::string(5000, 'n'), "bad\x01name\n.txt",
  };
  using Op = std::function<void(const std::string&)>;
  const std::vector<std::pair<const char*, Op>> ops = {
      {"file_open_write", [&](const std::string& n) { Run("file_open_write", {n}); Run("file_write_string", {"x"}); Run("file_close"); }},
      {"file_open_append", [&](const std::string& n) { Run("file_open_append", {n}); Run("file_write_string", {"x"}); Run("file_close"); }},
      {"file_text_open_write", [&](const std::string& n) {
         double f = Number("file_text_open_write", {n});
         if (f >= 0) { Run("file_text_write_string", {f, "x"}); Run("file_text_close", {f}); }
       }},
      {"file_text_open_append", [&](const std::string& n) {
         double f = Number("file_text_open_append", {n});
         if (f >= 0) { Run("file_text_write_string", {f, "x"}); Run("file_text_close", {f}); }
       }},
      {"file_bin_open", [&](const std::string& n) {
         for (int mode : {1, 2}) {
           double f = Number("file_bin_open", {n, mode});
           if (f >= 0) { Run("file_bin_write_byte", {f, 65}); Run("file_bin_close", {f}); }
         }
       }},
      {"file_copy", [&](const std::string& n) { Run("file_copy", {"mine.txt", n}); }},
      {"file_rename", [&](const std::string& n) { Run("file_rename", {"mine.txt", n}); Sandbox::Write(box.save + "/mine.txt", "mine"); }},
      {"file_delete", [&](const std::string& n) { Run("file_delete", {n}); }},
      {"directory_create", [&](const std::string& n) { Run("directory_create", {n}); }},
      {"directory_destroy", [&](const std::string& n) { Run("directory_destroy", {n}); }},
      {"ini", [&](const std::string& n) { Run("ini_open", {n}); Run("ini_write_string", {"s", "k", "v"}); Run("ini_close"); }},
      {"buffer_save", [&](const std::string& n) {
         double b = Number("buffer_create", {4, 1, 1});
         Run("buffer_save", {b, n});
         Run("buffer_save_ext", {b, n, 0, 4});
         Run("buffer_delete", {b});
       }},
      {"ds_map_secure_save", [&](const std::string& n) {
         double m = Number("ds_map_create");
         Run("ds_map_secure_save", {m, n});
         Run("ds_map_destroy", {m});
       }},
  };
  const auto before = Outside();
  for (const std::string& n : names) {
    for (const auto& [op, run] : ops) {
      run(n);
      EXPECT_EQ(Outside(), before) << op << " of " << n.substr(0, 60);
    }
  }
  // Reads of those names find nothing outside (the game's own files stay
  // readable by their plain names).
  // (The long and the control-character names are plain save-area names.)
  for (const std::string& n : names) {
    if (n == "../../game/inside.txt" || n.size() > 1000 || n[0] == 'b') continue;
    EXPECT_EQ(Number("file_exists", {n}), 0) << n.substr(0, 60);
    EXPECT_EQ(Number("file_text_open_read", {n}), -1) << n.substr(0, 60);
    Run("file_open_read", {n});
    EXPECT_EQ(Text("file_read_string"), "") << n.substr(0, 60);
    Run("file_close");
  }
  EXPECT_EQ(Number("file_exists", {"inside.txt"}), 1);
}

// A FIFO or a folder where a file is expected is refused at once instead of
// blocking the game or being read as a file.
TEST_F(HostileNames, SpecialFilesAreNotOpened) {
  for (const char* n : {"pipe", "folder"}) {
    EXPECT_EQ(Number("file_exists", {n}), 0) << n;
    EXPECT_EQ(Number("file_text_open_read", {n}), -1) << n;
    EXPECT_LT(Number("file_bin_open", {n, 0}), 0) << n;
    EXPECT_LT(Number("buffer_load", {n}), 0) << n;
    Run("file_open_read", {n});
    Run("file_close");
  }
}

// Files larger than their reader takes are refused by their size before a
// byte is read (sparse files: they cost no disk and no time to make, but
// reading them would cost their whole size), each with a line naming the
// file; a name that leads to a device is refused like a FIFO.
TEST_F(HostileNames, FilesTooLargeAreRefusedUnread) {
  std::string log;
  dbg_csol.SetCapture(&log);
  auto sparse = [&](const char* name, uint64_t size) {
    const std::string path = box.save + "/" + name;
    Sandbox::Write(path, "");
    fs::resize_file(path, size);
  };
  sparse("buffer_past.bin", uint64_t(BUFFER_MAX_SIZE) + 1);
  sparse("two_gb.bin", (uint64_t{2} << 30) + 10);
  sparse("three_gib.bin", uint64_t{3} << 30);
  sparse("text_past.txt", LOADSAVE_READ_LIMIT + 1);
  sparse("settings_past.ini", INI_SIZE_LIMIT + 1);
  fs::create_symlink("/dev/zero", box.save + "/zero");
  sparse("buffer_fits.bin", 1 << 20);

  for (const char* n : {"buffer_past.bin", "two_gb.bin", "three_gib.bin", "zero"}) {
    log.clear();
    EXPECT_EQ(Number("buffer_load", {n}), -1) << n;
    const double b = Number("buffer_create", {4, 1, 1});
    Run("buffer_load_ext", {b, n, 0});
    EXPECT_EQ(Number("buffer_get_size", {b}), 4) << n;  // left as it was
    Run("buffer_delete", {b});
    if (std::string(n) != "zero") {
      EXPECT_NE(log.find("File too large to read: " + box.save + "/" + n), std::string::npos) << log;
    }
  }
  const double fits = Number("buffer_load", {"buffer_fits.bin"});
  ASSERT_GE(fits, 0);
  EXPECT_EQ(Number("buffer_get_size", {fits}), 1 << 20);

  for (const char* n : {"text_past.txt", "zero"}) {
    log.clear();
    EXPECT_EQ(Number("file_text_open_read", {n}), -1) << n;
    EXPECT_LT(Number("file_bin_open", {n, 0}), 0) << n;
    if (std::string(n) != "zero") {
      EXPECT_NE(log.find("File too large to read: " + box.save + "/" + n), std::string::npos) << log;
    }
  }

  log.clear();
  Run("ini_open", {"settings_past.ini"});
  EXPECT_EQ(Text("ini_read_string", {"s", "k", "none"}), "none");
  Run("ini_close");
  EXPECT_NE(log.find("Ini file too large: settings_past.ini"), std::string::npos) << log;
  dbg_csol.SetCapture(nullptr);
}

// What the process has read (bytes given by read calls) and its peak
// resident memory, from /proc/self: counts, not times.
int64_t ProcField(const char* file, const char* key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key)));
  return -1;
}
int64_t BytesRead() { return ProcField("/proc/self/io", "rchar:"); }
int64_t PeakResidentBytes() { return ProcField("/proc/self/status", "VmHWM:") * 1024; }
// The peak starts again from what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A large file is read once, straight into the buffer (the peak grows by
// the file, not twice the file), and a part of a file costs the part: a
// few bytes of 300 MiB read a few bytes. Sparse files with marks at both
// ends: no disk and no time to make.
TEST_F(HostileNames, LargeFilesCostWhatIsReadOfThem) {
  auto sparse = [&](const char* name, int64_t size) {
    const std::string path = box.save + "/" + name;
    Sandbox::Write(path, "0123456789abcdef");
    fs::resize_file(path, uint64_t(size));
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(size - 4);
    f << "TAIL";
  };
  constexpr int64_t kWhole = int64_t{256} << 20;
  sparse("whole.bin", kWhole);
  ResetPeak();
  const int64_t before = PeakResidentBytes();
  const double b = Number("buffer_load", {"whole.bin"});
  ASSERT_GE(b, 0);
  const int64_t grown = PeakResidentBytes() - before;
  EXPECT_EQ(Number("buffer_get_size", {b}), double(kWhole));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_Get(int(b))->Data()) + kWhole - 4, 4), "TAIL");
  EXPECT_LT(grown, kWhole + kWhole / 4) << "peak grew by " << grown << " bytes for a file of " << kWhole;
  Run("buffer_delete", {b});

  constexpr int64_t kLarge = int64_t{300} << 20;
  sparse("large.bin", kLarge);
  struct Part {
    double offset, count;
    const char* bytes;
  } parts[] = {{0, 16, "0123456789abcdef"}, {10, 4, "abcd"}, {double(kLarge - 4), 16, "TAIL"}};
  for (const Part& p : parts) {
    const double part = Number("buffer_create", {16, 0, 1});
    const int64_t readBefore = BytesRead();
    Run("buffer_load_partial", {part, "large.bin", p.offset, p.count, 0});
    const int64_t read = BytesRead() - readBefore;
    const std::string got(reinterpret_cast<const char*>(Buffer_Get(int(part))->Data()), std::strlen(p.bytes));
    EXPECT_EQ(got, p.bytes) << p.offset;
    EXPECT_LT(read, 65536) << "read " << read << " bytes for " << p.count;
    Run("buffer_delete", {part});
  }
}

}  // namespace

namespace {

// Links planted in the save area that lead out of it: a folder link, a link
// to a file outside and one to a secret beside the save area. No writer
// creates or changes anything outside through them and no reader reads
// through them; links that stay inside the save area keep working.
class LinksOut : public HostileNames {
 protected:
  void SetUp() override {
    HostileNames::SetUp();
    fs::create_directories(box.root + "/outside");
    Sandbox::Write(box.root + "/outside/target.txt", "outside target");
    Sandbox::Write(box.root + "/secret.txt", "secret");
    fs::create_directory_symlink(box.root + "/outside", box.save + "/lnk");
    fs::create_symlink(box.root + "/outside/target.txt", box.save + "/flink");
    fs::create_symlink("../../secret.txt", box.save + "/slink");  // relative, past the save area
    fs::create_symlink("mine.txt", box.save + "/inlink");
    fs::create_symlink(box.save + "/folder", box.save + "/indir");
  }
};

TEST_F(LinksOut, NoWriterOrReaderLeavesTheSaveAreaThroughALink) {
  const auto before = Outside();
  auto writeText = [&](const std::string& n) {
    double f = Number("file_text_open_write", {n});
    if (f >= 0) { Run("file_text_write_string", {f, "x"}); Run("file_text_close", {f}); }
    return f;
  };
  auto writeBin = [&](const std::string& n) {
    double f = Number("file_bin_open", {n, 1});
    if (f >= 0) { Run("file_bin_write_byte", {f, 65}); Run("file_bin_close", {f}); }
    return f;
  };
  for (const std::string n : {"lnk/new.txt", "flink", "slink", "lnk/sub/new.txt"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(writeText(n), -1);
    EXPECT_EQ(writeBin(n), -1);
    Run("file_open_write", {n});
    Run("file_write_string", {"x"});
    Run("file_close");
    Run("file_open_append", {n});
    Run("file_write_string", {"x"});
    Run("file_close");
    EXPECT_EQ(Number("file_copy", {"mine.txt", n}), -1);
    EXPECT_EQ(Number("file_rename", {"mine.txt", n}), 0);
    Run("ini_open", {n});
    Run("ini_write_string", {"s", "k", "v"});
    Run("ini_close");
    double b = Number("buffer_create", {4, 1, 1});
    Run("buffer_save", {b, n});
    Run("buffer_delete", {b});
    double m = Number("ds_map_create");
    Run("ds_map_secure_save", {m, n});
    Run("ds_map_destroy", {m});
    EXPECT_EQ(Number("directory_create", {n + "/folder"}), 0);
    EXPECT_EQ(Outside(), before);
    EXPECT_TRUE(Sandbox::Exists(box.save + "/mine.txt"));
  }
  // Readers: nothing of the secret or the outside file reaches the game.
  for (const std::string n : {"slink", "flink", "lnk/target.txt"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Number("file_exists", {n}), 0);
    EXPECT_EQ(Number("file_text_open_read", {n}), -1);
    EXPECT_EQ(Number("file_bin_open", {n, 0}), -1);
    Run("file_open_read", {n});
    EXPECT_EQ(Text("file_read_string"), "");
    Run("file_close");
    EXPECT_LT(Number("buffer_load", {n}), 0);
    EXPECT_EQ(Number("file_copy", {n, "copied.txt"}), -1);
    EXPECT_FALSE(Sandbox::Exists(box.save + "/copied.txt"));
    Run("ini_open", {n});
    EXPECT_EQ(Text("ini_read_string", {"s", "k", "none"}), "none");
    Run("ini_close");
    EXPECT_EQ(Number("file_attributes", {n, 0}), 0);
  }
  // An archive outside, named through the folder link, is not unpacked.
  int error = 0;
  zip_t* z = zip_open((box.root + "/outside/pack.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  zip_file_add(z, "out.txt", zip_source_buffer(z, "packed", 6, 0), 0);
  ASSERT_EQ(zip_close(z), 0);
  const auto withArchive = Outside();
  EXPECT_EQ(Number("zip_unzip", {"lnk/pack.zip", "unpacked"}), 0);
  EXPECT_FALSE(Sandbox::Exists(box.save + "/unpacked/out.txt"));
  EXPECT_EQ(Outside(), withArchive);
  fs::remove(box.root + "/outside/pack.zip");
  EXPECT_EQ(Number("directory_exists", {"lnk"}), 0);
  EXPECT_EQ(Text("file_find_first", {"lnk/*", 0}), "");
  Run("file_find_close");
  EXPECT_NE(box.debugLog.find("leads out of " + box.save), std::string::npos) << box.debugLog;
  EXPECT_EQ(Outside(), before);
  EXPECT_TRUE(fs::is_symlink(box.save + "/flink"));
  EXPECT_EQ(Sandbox::Read(box.root + "/outside/target.txt"), "outside target");
}

TEST_F(LinksOut, LinksThatStayInsideKeepWorking) {
  EXPECT_EQ(Number("file_exists", {"inlink"}), 1);
  const double r = Number("file_text_open_read", {"inlink"});
  ASSERT_GE(r, 0);
  EXPECT_EQ(Text("file_text_read_string", {r}), "mine");
  Run("file_text_close", {r});
  // Written through the link: the file it names changes, the link stays.
  const double w = Number("file_text_open_write", {"inlink"});
  ASSERT_GE(w, 0);
  Run("file_text_write_string", {w, "changed"});
  Run("file_text_close", {w});
  EXPECT_TRUE(fs::is_symlink(box.save + "/inlink"));
  EXPECT_EQ(Sandbox::Read(box.save + "/mine.txt"), "changed");
  // An absolute link to a folder of the save area.
  EXPECT_EQ(Number("directory_exists", {"indir"}), 1);
  EXPECT_EQ(Number("file_copy", {"mine.txt", "indir/copy.txt"}), 0);
  EXPECT_EQ(Sandbox::Read(box.save + "/folder/copy.txt"), "changed");
  EXPECT_EQ(Text("file_find_first", {"indir/*", 0}), "copy.txt");
  Run("file_find_close");
}

}  // namespace

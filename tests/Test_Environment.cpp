// The devices and folders every test runs on, set before any test starts.
// This is their one place: ctest (every test entry, the one-process shares
// too), scripts/test and a test program run by hand all get them here, and
// the programs a test starts inherit them.
//
// Devices: offscreen SDL windows over Mesa, OpenAL Soft's null output, SDL's
// dummy audio. A value already in the environment wins (a wave capture's
// child, a developer watching on a real display).
//
// Folders: a home and data, cache, config, state, runtime and temporary
// folders of the process's own in a fresh temporary folder, removed when the
// process ends, so that no test (nor a runner or game it starts, nor a library under it:
// Mesa's shader cache, fontconfig) writes into the user's real ones. These
// always replace what the environment holds. The temporary folder is one of
// them so that what a runner or game killed by its test leaves behind (its
// own temporary folder) goes with the rest rather than piling up in /tmp.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct TestDevices {
  TestDevices() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Each test process has a fresh cache folder, so Mesa's shader cache is
    // never read again; writing it only costs disk (and on a full disk its
    // mapped files fault inside the driver).
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  }
} const s_testDevices;

class TestFolders {
 public:
  TestFolders() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vx_test_home_XXXXXX";
    if (!mkdtemp(pattern.data())) {
      // No private folders: the tests must not fall back to the real ones.
      perror("the tests' private folders");
      _exit(1);
    }
    m_root = pattern;
    m_owner = getpid();
    const struct {
      const char* variable;
      const char* folder;
    } folders[] = {{"HOME", "home"},          {"XDG_DATA_HOME", "data"},   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"},
                   {"TMPDIR", "tmp"}};
    for (const auto& f : folders) {
      const std::string path = m_root + "/" + f.folder;
      mkdir(path.c_str(), 0700);
      setenv(f.variable, path.c_str(), 1);
    }
  }
  ~TestFolders() {
    // A forked child that ends through exit() leaves the folders to the
    // process that made them.
    if (getpid() != m_owner) return;
    // A read-only folder a test left there must not keep them alive.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(m_root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink())
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_root, ec);
  }
  TestFolders(const TestFolders&) = delete;
  TestFolders& operator=(const TestFolders&) = delete;

 private:
  std::string m_root;
  pid_t m_owner = 0;
};
const TestFolders s_testFolders;

}  // namespace

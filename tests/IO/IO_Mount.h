#pragma once
// A real small file system for the tests of failed writes: a tmpfs of a
// given size mounted on a folder (root only), filled until a given number of
// bytes is left, or remounted read-only. Unmounted when the object goes.
// Tests that need it skip (GTEST_SKIP) when the process may not mount.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

class TinyMount {
 public:
  // Mounts a tmpfs of size bytes on folder (made when missing); false with
  // the reason in *why when this process may not.
  bool Mount(const std::string& folder, size_t size, std::string* why) {
    if (geteuid() != 0) {
      *why = "mounting a small file system needs root";
      return false;
    }
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(size) + ",mode=0755";
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      *why = std::string("mount is not permitted here: ") + std::strerror(errno);
      return false;
    }
    m_folder = folder;
    return true;
  }
  // Takes the free space down to about left bytes with a filler file.
  void LeaveFree(size_t left) {
    struct statvfs st;
    ASSERT_EQ(statvfs(m_folder.c_str(), &st), 0);
    const size_t free = size_t(st.f_bavail) * st.f_frsize;
    ASSERT_GT(free, left);
    std::ofstream f(m_folder + "/.filler", std::ios::binary | std::ios::app);
    const std::string block(4096, 'f');
    for (size_t n = 0; n + left < free; n += block.size()) f.write(block.data(), std::streamsize(block.size()));
  }
  size_t Free() const {
    struct statvfs st;
    return statvfs(m_folder.c_str(), &st) == 0 ? size_t(st.f_bavail) * st.f_frsize : 0;
  }
  void ReadOnly(bool on) {
    ASSERT_EQ(mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0), nullptr), 0)
        << std::strerror(errno);
  }
  void Unmount() {
    if (!m_folder.empty()) umount2(m_folder.c_str(), MNT_DETACH);
    m_folder.clear();
  }
  ~TinyMount() { Unmount(); }
  const std::string& Folder() const { return m_folder; }

 private:
  std::string m_folder;
};

// Mounts or skips the test.
#define VX_MOUNT_OR_SKIP(mount, folder, size)            \
  do {                                                  \
    std::string why_;                                   \
    if (!(mount).Mount((folder), (size), &why_)) GTEST_SKIP() << why_; \
  } while (0)

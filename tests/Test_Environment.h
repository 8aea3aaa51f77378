#pragma once
// Environment variables a test changes, put back as they were when it ends
// (the test program's own folders, Test_Environment.cpp, stay in force for
// the tests after it in the same process).
#include <stdlib.h>

#include <initializer_list>
#include <string>
#include <vector>

class SavedEnvironment {
 public:
  explicit SavedEnvironment(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = getenv(n);
      m_saved.push_back({n, v != nullptr, v ? v : ""});
    }
  }
  ~SavedEnvironment() {
    for (const Saved& s : m_saved) s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> m_saved;
};

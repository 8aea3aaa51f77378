// The built-in function table of a started runner against the list of every
// built-in the runner registers (tests/Run/Builtin_Names.txt): a missing
// name, a wrong argument count and a registered name the list does not
// hold all fail with the name. The constants (Constant_Values.txt) and the
// variables (Builtin_Variables.txt) are held to their lists the same way.
// VX_DUMP_BUILTINS=1 prints what is registered, to bring a list up to date.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "Code/Code_Function.h"
#include "Function/Function_Service.h"
#include "Run/Run_Register.h"

namespace {

struct Listed {
  std::string name;
  int argc = 0;
  std::string family;
};

// The lines of a list file that are not comments: their words.
std::vector<std::vector<std::string>> ListLines(const char* file) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream f(std::string(VX_TEST_SOURCE_DIR) + "/Run/" + file);
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    lines.push_back(words);
  }
  return lines;
}

std::vector<Listed> LoadList() {
  std::vector<Listed> list;
  for (const auto& words : ListLines("Builtin_Names.txt")) {
    EXPECT_EQ(words.size(), 3u) << words[0] << ": name, count and family, nothing else";
    if (words.size() < 3) continue;
    list.push_back({words[0], std::stoi(words[1]), words[2]});
  }
  return list;
}

bool Dumping() { return std::getenv("VX_DUMP_BUILTINS") != nullptr; }

class BuiltinTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Code_Function_Free();
    Function_RegisterAll();
    for (int i = 0; i < Code_Function_Count; ++i) registered.emplace(Code_Function_Table[i].name, i);
  }
  void TearDown() override { Code_Function_Free(); }
  int Count(const std::string& name) { return Code_Function_GetArgCount(registered.at(name)); }

  std::map<std::string, int> registered;  // first index of each name
};

TEST_F(BuiltinTable, EveryListedNameWithItsCount) {
  const std::vector<Listed> list = LoadList();
  ASSERT_GT(list.size(), 1000u);
  for (const Listed& l : list) {
    const bool present = registered.count(l.name) != 0;
    EXPECT_TRUE(present) << "missing built-in " << l.name << " (" << l.family << ")";
    if (present) { EXPECT_EQ(Count(l.name), l.argc) << "argument count of " << l.name; }
  }
}

// A registered name that the list does not know fails as a missing one does.
TEST_F(BuiltinTable, NoUnexpectedNames) {
  std::set<std::string> listed;
  for (const Listed& l : LoadList()) listed.insert(l.name);
  for (const auto& [name, index] : registered) {
    if (Dumping()) std::printf("function %s %d\n", name.c_str(), Count(name));
    EXPECT_TRUE(listed.count(name)) << "unexpected built-in " << name << " (count " << Count(name) << ")";
  }
}

// Built-ins registered under one name twice would leave the second entry
// unreachable.
TEST_F(BuiltinTable, NoNameRegisteredTwice) {
  std::set<std::string> seen;
  for (int i = 0; i < Code_Function_Count; ++i) {
    const std::string name = Code_Function_Table[i].name;
    EXPECT_TRUE(seen.insert(name).second) << name << " is registered twice";
  }
}

}  // namespace

namespace {

// Every built-in constant, with the external-call conventions that come
// with the external built-ins, against the list; an unlisted one fails.
TEST(ConstantTable, EveryListedConstantWithItsValueAndNoOther) {
  Code_Constant_Free();
  Code_Constant_Init();
  Vexa_Functions_RegisterConstants();
  Function_RegisterAll();
  std::set<std::string> listed;
  for (const auto& words : ListLines("Constant_Values.txt")) {
    EXPECT_EQ(words.size(), 3u) << words[0] << ": name, value and family, nothing else";
    if (words.size() < 3) continue;
    const std::string& name = words[0];
    listed.insert(name);
    double found = 0;
    const bool present = Code_Constant_Find(name.c_str(), &found);
    EXPECT_TRUE(present) << "missing constant " << name << " (" << words[2] << ")";
    if (present) { EXPECT_EQ(found, std::stod(words[1])) << "value of " << name; }
  }
  EXPECT_GT(listed.size(), 250u);
  for (int32_t i = 0; i < Code_Constant_Count(); ++i) {
    const char* name = nullptr;
    double value = 0;
    EXPECT_TRUE(Code_Constant_At(i, &name, &value)) << "built-in constant " << i << " is not a real";
    if (!name) continue;
    if (Dumping()) std::printf("constant %s %.17g\n", name, value);
    EXPECT_TRUE(listed.count(name)) << "unexpected constant " << name << " (value " << value << ")";
  }
  Code_Function_Free();
  Code_Constant_Free();
}

}  // namespace

// The built-in variable table of a started runner against the list of every
// built-in variable the runner is meant to have (tests/Run/Builtin_Variables.txt):
// name, whether scripts may write it, family.
#include <cstdlib>

#include "Variable/Variable_Names.h"
#include "Variable/Variable_State.h"

namespace {

TEST(VariableTable, EveryListedVariableAndNoOther) {
  Variable_Reset();
  Run_RegisterVariables();
  std::map<std::string, bool> registered;  // name -> writable
  for (int32_t id = 0; id < Variable_BuiltIn_Count(); ++id) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(id);
    if (v && v->name) registered[v->name] = v->set != nullptr;
  }
  if (Dumping())
    for (const auto& [name, writable] : registered) std::printf("variable %s %s\n", name.c_str(), writable ? "rw" : "ro");

  std::ifstream f(std::string(VX_TEST_SOURCE_DIR) + "/Run/Builtin_Variables.txt");
  std::string line;
  std::set<std::string> listed;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string name, access, family, extra;
    in >> name >> access >> family >> extra;
    EXPECT_TRUE(extra.empty()) << name << ": every listed variable must be there (no status words)";
    EXPECT_TRUE(access == "rw" || access == "ro") << name;
    listed.insert(name);
    const auto it = registered.find(name);
    EXPECT_TRUE(it != registered.end()) << "missing built-in variable " << name << " (" << family << ")";
    if (it != registered.end()) {
      EXPECT_EQ(it->second, access == "rw") << name << " should be " << (access == "rw" ? "writable" : "read-only");
    }
  }
  EXPECT_GT(listed.size(), 150u);
  for (const auto& [name, writable] : registered)
    EXPECT_TRUE(listed.count(name)) << "unexpected built-in variable " << name;
  Variable_Reset();
}

}  // namespace

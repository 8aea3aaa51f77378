// The built-in function table of a started runner against the list of every
// built-in the runner is meant to register (tests/Run/Builtin_Names.txt):
// missing names, wrong argument counts and unexpected names fail with the
// name. Families still being built are listed as "to-come": their names may
// be missing, but a registered one must have its count.
#include <gtest/gtest.h>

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
  bool required = false;
};

std::vector<Listed> LoadList() {
  std::vector<Listed> list;
  std::ifstream f(std::string(VX_TEST_SOURCE_DIR) + "/Run/Builtin_Names.txt");
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    Listed l;
    std::string status;
    in >> l.name >> l.argc >> l.family >> status;
    l.required = status == "required";
    list.push_back(l);
  }
  return list;
}

std::string FirstWord(const std::string& name) { return name.substr(0, name.find('_')); }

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
  int required = 0;
  for (const Listed& l : list) {
    const bool present = registered.count(l.name) != 0;
    if (l.required) {
      ++required;
      EXPECT_TRUE(present) << "missing built-in " << l.name << " (" << l.family << ")";
    }
    if (present) EXPECT_EQ(Count(l.name), l.argc) << "argument count of " << l.name;
  }
  EXPECT_GT(required, 900);
}

// A registered name that the list does not know fails, unless its first
// word belongs only to families still being built (their lists grow with
// them).
TEST_F(BuiltinTable, NoUnexpectedNames) {
  const std::vector<Listed> list = LoadList();
  std::set<std::string> listed, settledWords, comingWords;
  for (const Listed& l : list) {
    listed.insert(l.name);
    (l.required ? settledWords : comingWords).insert(FirstWord(l.name));
  }
  for (const auto& [name, index] : registered) {
    if (listed.count(name)) continue;
    const std::string word = FirstWord(name);
    if (settledWords.count(word) && !comingWords.count(word))
      ADD_FAILURE() << "unexpected built-in " << name << " (count " << Count(name) << ")";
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

TEST(ConstantTable, EveryListedConstantWithItsValue) {
  Code_Constant_Init();
  Vexa_Functions_RegisterConstants();
  std::ifstream f(std::string(VX_TEST_SOURCE_DIR) + "/Run/Constant_Values.txt");
  std::string line;
  int checked = 0;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string name, family, status;
    double value = 0;
    in >> name >> value >> family >> status;
    double found = 0;
    const bool present = Code_Constant_Find(name.c_str(), &found);
    if (status == "required") EXPECT_TRUE(present) << "missing constant " << name << " (" << family << ")";
    if (present) EXPECT_EQ(found, value) << "value of " << name;
    ++checked;
  }
  EXPECT_GT(checked, 250);
}

}  // namespace

// The built-in variable table of a started runner against the list of every
// built-in variable the runner is meant to have (tests/Run/Builtin_Variables.txt):
// name, whether scripts may write it, family.
#include <cstdlib>

#include "Variable/Variable_Names.h"

namespace {

TEST(VariableTable, EveryListedVariableAndNoOther) {
  Variable_Names_Free();
  Run_RegisterVariables();
  std::map<std::string, bool> registered;  // name -> writable
  for (int32_t id = 0; id < Variable_BuiltIn_Count(); ++id) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(id);
    if (v && v->name) registered[v->name] = v->set != nullptr;
  }
  if (std::getenv("VX_DUMP_VARIABLES"))
    for (const auto& [name, writable] : registered) std::printf("%s %s\n", name.c_str(), writable ? "rw" : "ro");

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
    if (it != registered.end()) EXPECT_EQ(it->second, access == "rw") << name << " should be " << (access == "rw" ? "writable" : "read-only");
  }
  EXPECT_GT(listed.size(), 150u);
  for (const auto& [name, writable] : registered)
    EXPECT_TRUE(listed.count(name)) << "unexpected built-in variable " << name;
  Variable_Names_Free();
}

}  // namespace

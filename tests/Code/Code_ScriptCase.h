#pragma once
// Script tests: a small game written as one text (name.script) and the user
// console output it must give (name.expected), under tests/Code/Scripts.
//
// A .script file is source text with directive lines that begin with "@@ ":
//   @@ object NAME [PARENT]   an object (in order: object index 0, 1, ...)
//   @@ instances NAME COUNT   COUNT instances of NAME in the room
//   @@ script NAME            the lines up to the next directive are a script
//   @@ run                    the lines up to the next directive are a unit
//                             that runs as the creation code of an instance
//                             of its own, after every other instance exists
// Lines before the first directive are a run.
//
// A .expected file lists output lines in order. A plain line must equal the
// output line; a line "~ TEXT" matches the next output line that contains
// TEXT. Output lines of an error report (from an "ERROR!!! :: " line up to
// the next plain match) may stand between matches; nothing else may.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct ScriptCase {
  struct Object {
    std::string name;
    std::string parent;  // empty: none
  };
  std::vector<Object> objects;
  std::vector<std::pair<std::string, int>> instances;  // object name, count
  std::vector<std::pair<std::string, std::string>> scripts;  // name, source
  std::vector<std::string> runs;
  std::vector<std::string> expected;

  int ObjectIndex(const std::string& name) const;
};

// The directory of the script tests, and the names of the tests in it.
std::string ScriptCase_Directory();
std::vector<std::string> ScriptCase_Names();
// Reads name.script and name.expected; false with *error when unreadable.
// For the bytecode machine, name.bytecode.expected takes the place of
// name.expected when it exists: the machine's own rules (typed operators,
// fatal run-time errors with its own messages) give other output there.
bool ScriptCase_Load(const std::string& name, ScriptCase* out, std::string* error, bool bytecode = false);
// A test name with its path: "NAME_tree" or "NAME_bytecode".
struct ScriptPath {
  std::string name;
  bool bytecode;
};
std::vector<ScriptPath> ScriptCase_Paths();
inline void PrintTo(const ScriptPath& p, std::ostream* os) { *os << p.name << (p.bytecode ? " (bytecode)" : " (tree)"); }
// Empty when output satisfies expected, else what went wrong.
std::string ScriptCase_Match(const std::vector<std::string>& expected, const std::string& output);

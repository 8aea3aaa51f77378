#pragma once
// A small world the compiler and the tree interpreter run against in tests:
// its own built-ins, scripts, constants, variables, globals and instances,
// installed as the code services for the life of the object.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Phase_Services.h"
#include "Code/Code_Tree.h"
#include "Code/VM_Format.h"

// A code unit of the test world (kind 1 program, 2 expression, 3 constant).
struct TestUnit {
  int kind = 1;
  std::string text;
  bool hasText = true;
  CodeNode root{};
  ScriptValue constant = Value_MakeReal(0);
  bool compiled = false;
  VMBuffer* bytecode = nullptr;  // made when the world runs bytecode
  VMBuffer* debugInfo = nullptr;  // its lines, for the stack in reports
  ~TestUnit();
  CCode* Code() { return reinterpret_cast<CCode*>(this); }
};

// An instance of the test world; handed to the code as an opaque instance.
struct TestInstance {
  int32_t id = 0;
  int32_t object = 0;
  bool removed = false;
  bool deactivated = false;
  std::map<std::pair<int32_t, int32_t>, ScriptValue> vars;
  ~TestInstance();
  CObjInstance* Inst() { return reinterpret_cast<CObjInstance*>(this); }
};
inline TestInstance* AsTest(CObjInstance* inst) { return reinterpret_cast<TestInstance*>(inst); }

using TestBuiltin = void (*)(ScriptValue* result, TestInstance* self, TestInstance* other, int32_t argc,
                             ScriptValue* args);

class TestWorld {
 public:
  TestWorld();
  ~TestWorld();

  // Names. Built-ins get table indices from 0, scripts 100000 + index.
  int32_t AddBuiltin(const std::string& name, int32_t argc, TestBuiltin routine);
  int32_t AddScript(const std::string& name, const std::string& source);
  void AddConstant(const std::string& name, double value);
  void AddStringConstant(const std::string& name, const char* text);
  int32_t VariableId(const std::string& name);  // finds or adds

  // Objects and instances. Instances join the room in creation order.
  void AddObject(const std::string& name, int32_t index, int32_t parent = -1);
  // Forgets the world's own objects (obj_thing 0, obj_base 1, obj_child 2).
  void ClearObjects();
  TestInstance* AddInstance(int32_t object);

  // Compiling, as the code unit's compile does: lex, resolve, parse, check;
  // an expression that folds to one constant becomes a constant unit.
  bool Compile(TestUnit* unit);
  // Compiles and runs source as a program with the given self (a fresh
  // instance of object 0 when null). False on a compile or run error.
  bool Run(const std::string& source, TestInstance* self = nullptr);
  // Runs a compiled unit as the execution entry does.
  bool Execute(TestUnit* unit, TestInstance* self, TestInstance* other, ScriptValue* result);

  std::string output;        // what show_debug_message printed, one line each
  std::string errorText;     // the pending error text
  std::string errorMessage;  // the first error's message
  int32_t errorPosition = -1;
  bool errorFlag = false;
  bool variableReadOption = false;
  // Run compiled units on the bytecode machine instead of the tree
  // interpreter. A machine error is fatal: `stopped` is set and, as in the
  // runner, nothing more runs.
  bool bytecode = false;
  bool stopped = false;
  std::vector<int32_t> builtinCalls;  // call counts by built-in index

  // Internals used by the service routines.
  struct Builtin {
    std::string name;
    int32_t argc;
    TestBuiltin routine;
  };
  struct Script {
    std::string name;
    std::unique_ptr<TestUnit> unit;
  };
  std::vector<Builtin> builtins;
  std::vector<Script> scripts;
  std::map<std::string, ScriptValue> constants;
  std::vector<std::string> builtinVariables;
  std::vector<std::string> userVariables;
  std::map<std::string, int32_t> variableIds;
  std::map<std::pair<int32_t, int32_t>, ScriptValue> globals;
  std::vector<bool> definedGlobals;
  std::map<int32_t, int32_t> objectParents;
  std::vector<std::unique_ptr<TestInstance>> instances;
  int32_t nextInstanceId = 100000;
  TestInstance* defaultSelf = nullptr;
  CodeServices services{};
  std::vector<std::unique_ptr<TestUnit>> runUnits;
};

extern TestWorld* g_testWorld;

// The text form show_debug_message prints.
std::string TestValueText(const ScriptValue* v);

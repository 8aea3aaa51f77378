#pragma once
// Script resources: the SCPT chunk's scripts, each a name and its code unit
// (a resource table, Base/Base_ResourceTable.h), and the ways to run them.
#include <cstddef>
#include <cstdint>

#include "Code/Code_Record.h"

class CScript {
 public:
  // Its block from the memory manager, as every resource table's record.
  static void* operator new(size_t size);
  static void operator delete(void* block);

  const char* m_name;   // its slot's name in the script table, or null
  CCode* m_code;        // the unit of the code table, or null
  int32_t m_codeIndex;  // negative when the script has no code
  CCode* GetCode() const { return m_code; }
};

// Reads the SCPT chunk (checked beforehand); the CODE chunk must be loaded.
bool Script_Load(const uint8_t* body, uint32_t size);
void Script_Free();
int32_t Script_Count();
bool Script_Exists(int32_t index);
const char* Script_GetName(int32_t index);  // "<undefined>" when none
CScript* Script_Data(int32_t index);        // null outside the table
int32_t Script_Find(const char* name);      // -1 when no script has the name

// The start-up step "Script_Prepare()": compiles every script whose code
// carries source text and has no compiled function, named "Script.<name>";
// a failure is shown as "COMPILATION ERROR in Script: <name>\n<error>" and
// the script's unit stays uncompiled.
void Script_Prepare();

// Runs script index with self and other and the first argc values of args;
// its value goes into res. On failure the pending error text becomes
// "In script %s:\n%s" and the result is false.
bool Script_Perform(int32_t index, CObjInstance* self, CObjInstance* other, int argc, ScriptValue* res,
                    ScriptValue* args);

// A script's bytecode for a call inside the bytecode machine's own frame
// (the runner's services' scriptBytecode): -1 no such script, 0 the script
// has no bytecode (Script_Perform runs it), 1 *out filled.
int32_t Script_Bytecode(int32_t index, struct VMCode* out);

// Runs a script for the call service of compiled code (VM_CallScript, which
// Script_Load installs it in); the service has already released the result
// and copied the arguments, so a compiled script is called directly. False
// when the index names no script.
bool Script_Run(int index, CObjInstance* self, CObjInstance* other, ScriptValue* res, int argc, ScriptValue** args);

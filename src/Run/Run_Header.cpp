#include "Run/Run_Header.h"

#include "Code/Code_Constant.h"
#include "Variable/Variable_List.h"

void Header_Reset() {
  Data_Header_Reset();
  Variable_SetReadOption(false);
}

bool Options_Load(const uint8_t* body, uint32_t size) {
  if (!Options_Read(body, size)) return false;
  Variable_SetReadOption(Run_VariableReadOption);  // the variable lists read by it
  // The game's constants are defined by the step "Code_Constant_Prepare()".
  for (int32_t i = 0; i < Options_ConstantCount(); i++) {
    const char *name, *value;
    Options_Constant(i, &name, &value);
    Code_Constant_Queue(name, value ? value : "");
  }
  return true;
}

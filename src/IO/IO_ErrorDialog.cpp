#include "IO/IO_ErrorDialog.h"

#include "Value/Value_Error.h"
#include "IO/IO_DialogUI.h"
#include "Platform/Platform_MessageBox.h"
#include "Platform/Platform_Window.h"

int ErrorDialog_Show() {
  // What the window had queued is handled before the form takes over.
  if (Platform_HasDisplay() && Window_Exists()) Window_ProcessMessages();
  bool cleared = false;
  const int abort = DialogUI_ErrorForm(Code_ErrorForm.text, Code_ErrorForm.ignoreAllowed, &cleared);
  if (cleared) Value_Error_FreeForm();
  return abort;
}

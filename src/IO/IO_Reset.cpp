#include "IO/IO_Reset.h"

#include "IO/IO_Async.h"
#include "IO/IO_BufferAsync.h"
#include "IO/IO_Dialog.h"
#include "IO/IO_FileTable.h"
#include "IO/IO_Highscore.h"
#include "IO/IO_Http.h"
#include "IO/IO_Ini.h"
#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "IO/IO_ServiceInput.h"
#include "IO/IO_Services.h"
#include "IO/LoadSave.h"

void IO_Reset() {
  IO_End();
  Joystick_CheckConnected();
  // The dialogs and transfers first: their entries stay on the request list
  // until it is freed.
  Dialog_Reset();
  LoadSave_HttpShutdown();
  BufferAsync_Reset();
  Async_FreeAll();
  IO_ResetInputState();
  Services_ClearInputStandIn();
  Highscore_Reset();
  Highscore_Clear();
  IO_Ini_Free();
  IO_FileTable_Free();
  LoadSave_Reset();
}

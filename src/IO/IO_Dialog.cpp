// The action dialogs: empty until the dialogs are built.
#include "IO/IO_Dialog.h"

#include "Platform/Console.h"

void Dialog_ShowMessage(const char* text) { dbg_csol.Output("Message: %s\n", text ? text : ""); }
bool Dialog_ShowQuestion(const char* text) {
  dbg_csol.Output("Question: %s\n", text ? text : "");
  return false;
}
void Dialog_ShowInfo() {}
void Dialog_ShowVideo(const char*, bool, bool) {}

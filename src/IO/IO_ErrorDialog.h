#pragma once
// The error form: shows the error reporter's form record (Code_ErrorForm)
// through IO/IO_DialogUI.h and answers 1 for Abort, 0 for Ignore. Clear
// drops the record's text. Installed as the reporter's dialog by the
// start-up services.
int ErrorDialog_Show();

#pragma once
// The modal dialogs of the action built-ins; empty until the dialogs are
// built (a message is written to the debug console, a question answers no).
void Dialog_ShowMessage(const char* text);
bool Dialog_ShowQuestion(const char* text);
void Dialog_ShowInfo();
void Dialog_ShowVideo(const char* file, bool fullScreen, bool loop);

#pragma once
// A last-resort message to the user: a message box when a display is there,
// and always the text on stderr. Used before the process ends on a fault.
void Platform_FatalMessage(const char* title, const char* text);

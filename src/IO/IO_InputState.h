#pragma once
// The keyboard and mouse values that the built-in variables keyboard_key,
// keyboard_lastkey, keyboard_lastchar, keyboard_string, mouse_button and
// mouse_lastbutton read and write. The input area keeps them as keys and
// buttons arrive; until it is built they hold what scripts write.
#include <cstdint>

int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// The last character as its code point.
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t code);
// The typed text (at most the last 1024 bytes kept); never null.
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t button, int32_t device);
int32_t IO_GetLastButton(int32_t device);
void IO_SetLastButton(int32_t button, int32_t device);
// Back to a new run's state.
void IO_ResetInputState();

class IBuffer;
// The virtual-button table in a saved game: the marker 851, the count, then
// every slot's fields (typed writes). Restore reads it back and answers
// whether the marker matched (nothing changes when it did not).
void IO_SaveVirtualButtons(IBuffer* buffer);
bool IO_RestoreVirtualButtons(IBuffer* buffer);

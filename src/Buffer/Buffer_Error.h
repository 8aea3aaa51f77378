#pragma once
// Where the buffer code reports runtime errors: the text and whether it is
// fatal (a fatal error ends the run; the caller does nothing more). The
// runtime's error reporter by default; tests may capture the reports.
using BufferErrorReporter = void (*)(const char* text, bool fatal);
// Null restores the default reporter.
void Buffer_SetErrorReporter(BufferErrorReporter reporter);
void Buffer_Error(const char* text);
void Buffer_FatalError(const char* text);

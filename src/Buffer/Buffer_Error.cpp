#include "Buffer/Buffer_Error.h"

#include "Value/Value_Error.h"

namespace {

BufferErrorReporter g_reporter = Code_Error_Report;

}  // namespace

void Buffer_SetErrorReporter(BufferErrorReporter reporter) { g_reporter = reporter ? reporter : Code_Error_Report; }
void Buffer_Error(const char* text) { g_reporter(text, false); }
void Buffer_FatalError(const char* text) { g_reporter(text, true); }

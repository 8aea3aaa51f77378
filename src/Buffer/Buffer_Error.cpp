/*
 * Routes buffer errors through one replaceable function pointer that is never null, so both report
 * functions call it without a check.
 */
#include "Buffer/Buffer_Error.h"

#include "Value/Value_Error.h"

namespace {

// Wiring: who reports the buffers' errors.
struct Kept {
  BufferErrorReporter reporter = Code_Error_Report;
};
Kept kept;

}  // namespace

void Buffer_SetErrorReporter(BufferErrorReporter reporter) { kept.reporter = reporter ? reporter : Code_Error_Report; }
void Buffer_Error(const char* text) { kept.reporter(text, false); }
void Buffer_FatalError(const char* text) { kept.reporter(text, true); }

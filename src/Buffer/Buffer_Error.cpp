#include "Buffer/Buffer_Error.h"

#include "Platform/Console.h"

namespace {

void DefaultReporter(const char* text, bool fatal) {
  rel_csol.Output("ERROR!!! :: %s%s\n", fatal ? "FATAL " : "", text);
}

BufferErrorReporter g_reporter = DefaultReporter;

}  // namespace

void Buffer_SetErrorReporter(BufferErrorReporter reporter) { g_reporter = reporter ? reporter : DefaultReporter; }
void Buffer_Error(const char* text) { g_reporter(text, false); }
void Buffer_FatalError(const char* text) { g_reporter(text, true); }

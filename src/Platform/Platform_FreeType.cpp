/*
 * Opens the FreeType library once and hands the same handle to later callers; a failed start
 * leaves the handle null, so the next call tries again.
 */
#include "Platform/Platform_FreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Platform/Console.h"

namespace {
// The one library handle, opened once for the process.
struct Kept {
  FT_Library library = nullptr;
};
Kept kept;
}  // namespace

bool FreeType_Start() {
  if (kept.library) return true;
  const FT_Error error = FT_Init_FreeType(&kept.library);
  if (error) {
    kept.library = nullptr;
    dbg_csol.Output("Error while initialising FreeType %d\n", error);
    return false;
  }
  return true;
}

FT_LibraryRec_* FreeType_Library() { return kept.library; }

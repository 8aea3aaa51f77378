#include "Platform/Platform_FreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Platform/Console.h"

namespace {
FT_Library g_library = nullptr;
}  // namespace

bool FreeType_Start() {
  if (g_library) return true;
  const FT_Error error = FT_Init_FreeType(&g_library);
  if (error) {
    g_library = nullptr;
    dbg_csol.Output("Error while initialising FreeType %d\n", error);
    return false;
  }
  return true;
}

FT_LibraryRec_* FreeType_Library() { return g_library; }

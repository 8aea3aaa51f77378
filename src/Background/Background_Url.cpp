// Backgrounds downloaded from web addresses.
#include "Background/Background_Main.h"
#include "Platform/Console.h"

void Background_LoadFromUrl(int32_t /*index*/, const char* url, bool, bool, bool) {
  dbg_csol.Output("Background downloads are not available: %s\n", url);
}

// Sprites downloaded from web addresses: the sprite exists at once without
// frames; the download's completion (on the main thread, in the request
// list's walk) decodes the bytes into it before event 60 reaches the
// scripts.
#include "IO/IO_Http.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {
struct SpriteDownload {
  int32_t index;
  SpriteLoadOptions options;
};

int Completed(HTTP_REQ_CONTEXT* e, void* userData, int32_t* outMap) {
  const auto* d = static_cast<const SpriteDownload*>(userData);
  *outMap = Http_ImageResultMap(e, d->index);
  if (e->status == 200 && e->received > 0 && Sprite_Exists(d->index)) {
    if (Sprite_Data(d->index)->LoadFromData(e->data, static_cast<size_t>(e->received), d->options))
      Sprite_MarkInstancesDirty(d->index);
    else
      dbg_csol.Output("Failed to decode data in Sprite_Add %s\n", e->url ? e->url : "");
  }
  return ASYNC_EVENT_IMAGE;
}
}  // namespace

void Sprite_LoadFromUrl(int32_t index, const char* url, const SpriteLoadOptions& options) {
  auto* d = static_cast<SpriteDownload*>(MEM_ALLOC(sizeof(SpriteDownload)));
  d->index = index;
  d->options = options;
  LoadSave_HttpRequest(url, Completed, Async_FreeUserData, d);
}

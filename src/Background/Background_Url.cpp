// Backgrounds downloaded from web addresses: the background exists at once
// (0 x 0); the download's completion (on the main thread, in the request
// list's walk) decodes the bytes into it before event 60 reaches the
// scripts.
#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "IO/IO_Http.h"
#include "Platform/MemoryManager.h"

namespace {
struct BackgroundDownload {
  int32_t index;
  bool transparent, smooth, preload;
};

int Completed(HTTP_REQ_CONTEXT* e, void* userData, int32_t* outMap) {
  const auto* d = static_cast<const BackgroundDownload*>(userData);
  *outMap = Http_ImageResultMap(e, d->index);
  if (e->status == 200 && e->received > 0 && Background_Exists(d->index))
    Background_Data(d->index)->LoadFromData(e->url, e->data, static_cast<size_t>(e->received), d->transparent,
                                            d->smooth, d->preload, !d->transparent);
  return ASYNC_EVENT_IMAGE;
}
}  // namespace

void Background_LoadFromUrl(int32_t index, const char* url, bool transparent, bool smooth, bool preload) {
  auto* d = static_cast<BackgroundDownload*>(MEM_ALLOC(sizeof(BackgroundDownload)));
  *d = BackgroundDownload{index, transparent, smooth, preload};
  LoadSave_HttpRequest(url, Completed, Async_FreeUserData, d);
}

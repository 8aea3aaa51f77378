#pragma once
// Texture-page images decoded ahead on worker threads. Decoding the pages
// is most of the start-up's own work; it only needs the loaded data image,
// so it starts as soon as the image is in memory and runs while the window,
// the GL context and the rest of the start-up are made. The texture pages
// take the decoded pixels when their textures are first needed; a page that
// was not decoded ahead (or another image) is decoded there as before.
#include <cstdint>

// Starts decoding every page image of the loaded data's TXTR chunk; drops
// whatever an earlier start left. Nothing starts when there is no such chunk.
void PageDecode_Start();
// The pixels decoded ahead for this page image (words with alpha on top,
// a managed block the caller frees), waiting for that image alone: one no
// worker has begun is decoded by the caller. Null when that image was not
// decoded ahead or did not decode.
uint32_t* PageDecode_Take(const uint8_t* png, uint32_t size, int* width, int* height);
// Whether this image was decoded ahead and its pixels wait to be taken
// (never waits).
bool PageDecode_Done(const uint8_t* png, uint32_t size);
// Waits for the workers and frees every result not taken.
void PageDecode_Discard();

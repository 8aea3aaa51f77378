// Sprites made while the game runs: frames from image files and bytes, from
// captured images, frames appended, alpha taken from another sprite. Every
// load decodes and cuts first and only then replaces the sprite, so a load
// that fails leaves the sprite as it was.
#include <algorithm>
#include <cstring>

#include "Value/Value_Error.h"
#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Skeleton.h"

#include <strings.h>

// A sprite with no frames passes, which lets AddFromBitmap start from an empty one. Otherwise the
// first m_frameCount bitmaps must be present. Bitmaps beyond the frame count are allowed, and
// AddFromBitmap frees them. Code here that reads existing frames checks this first, since
// data-file frames have none.
bool CSprite::FramesHaveBitmaps() const {
  if (m_frameCount > 0 && (!m_bitmaps || m_bitmapCount < m_frameCount)) return false;
  for (int i = 0; i < m_frameCount; ++i)
    if (!m_bitmaps[i]) return false;
  return true;
}

// The name and index tie the record to its slot in the sprite table, so they are carried across
// the Clear that drops the old contents.
void CSprite::ClearKeepingName() {
  const char* name = m_name;
  const int32_t index = m_index;
  Clear();
  m_name = name;
  m_index = index;
}

// Needs the bitmaps, both counts and the size to be set already. AddFromBitmap frees the old local
// entries before calling it.
void CSprite::RebuildFrames() {
  CreateTextures();
  CreateLocalEntries();
  CalcBoundingBox();
  CreateMasks();
}

bool CSprite::LoadFromImage(const TBitmap* image, const SpriteLoadOptions& o) {
  if (!image || !image->pixels) return false;
  const int frames = std::max(o.frames, 1);
  const int frameWidth = image->width / frames;  // leftover columns are not used
  // A strip 100 wide with 3 frames gives 33 columns each and leaves one over. A strip 2 wide with
  // 3 frames gives 0 and is refused here, before the sprite is touched.
  if (frameWidth < 1) {
    dbg_csol.Output("CSprite::LoadStrip :: Unable to load sprite data\n");
    return false;
  }
  CBitmap32* strip = CBitmap32::CreateFromImage(image, o.transparent, o.smooth, o.keepAlpha);
  if (!strip) return false;
  auto** bitmaps = static_cast<CBitmap32**>(MEM_ALLOC(sizeof(CBitmap32*) * static_cast<size_t>(frames)));
  // With frames 33 wide the cuts start at columns 0, 33 and 66. Each frame is the full height of
  // the image.
  for (int i = 0; i < frames; ++i)
    bitmaps[i] = CBitmap32::CreateFromRect(strip, i * frameWidth, 0, frameWidth, image->height);
  CBitmap32_Free(strip);

  // The old contents go only now, with the new frames cut. Nothing after this point returns false.
  ClearKeepingName();
  m_transparent = o.transparent;
  m_smooth = o.smooth;
  m_bitmaps = bitmaps;
  m_bitmapCount = m_frameCount = frames;
  m_width = frameWidth;
  m_height = image->height;
  m_originX = o.originX;
  m_originY = o.originY;
  m_bboxMode = BBOX_MODE_AUTOMATIC;
  m_preload = true;
  m_precise = o.precise;
  RebuildFrames();
  return true;
}

// Null bytes leave the image null, which LoadFromImage refuses. The decoded image is freed here
// whether or not the load worked, as the sprite keeps only the bitmaps made from it.
bool CSprite::LoadFromData(const uint8_t* bytes, size_t count, const SpriteLoadOptions& o) {
  TBitmap* image = bytes ? Image_DecodeBitmap(bytes, count) : nullptr;
  const bool ok = LoadFromImage(image, o);
  TBitmap_Free(image);
  return ok;
}

bool CSprite::LoadFromFile(const char* path, const SpriteLoadOptions& o) {
  // A ".json" file is a skeleton with its atlas beside it; when it does not
  // load whole, the file is tried as an image.
  const size_t length = path ? std::strlen(path) : 0;
  // The length test keeps the pointer inside the text: five characters are needed to compare the
  // ending. A null path counts as length 0 and skips this branch.
  if (length > 4 && strcasecmp(path + length - 5, ".json") == 0) {
    auto* skeleton = new CSkeletonSprite;
    // The skeleton is built apart from the sprite, so a failed attempt changes nothing. On success
    // the sprite takes it over.
    if (skeleton->CreateFromFile(path) && skeleton->Complete()) {
      ClearKeepingName();
      m_type = SPRITE_TYPE_SKELETON;
      m_frameCount = SPRITE_SKELETON_FRAMES;
      m_skeleton = skeleton;
      ComputeMaxRadius();
      return true;
    }
    delete skeleton;
  }
  size_t size = 0;
  uint8_t* bytes = LoadSave_ReadPath(path, &size);
  if (!bytes) return false;
  const bool ok = LoadFromData(bytes, size, o);
  MEM_FREE(bytes);
  return ok;
}

// The whole image becomes the single frame. A null image, or one without pixels, leaves the sprite
// as it was.
void CSprite::CreateFromBitmap(const TBitmap* image, bool precise, bool transparent, bool smooth, bool preload,
                               int originX, int originY, bool keepAlpha) {
  if (!image || !image->pixels) return;
  ClearKeepingName();
  m_width = image->width;
  m_height = image->height;
  m_precise = precise;
  m_transparent = transparent;
  m_smooth = smooth;
  m_preload = preload;
  m_bboxMode = BBOX_MODE_AUTOMATIC;
  m_originX = originX;
  m_originY = originY;
  m_bitmaps = static_cast<CBitmap32**>(MEM_ALLOC(sizeof(CBitmap32*)));
  m_bitmaps[0] = CBitmap32::CreateFromImage(image, transparent, smooth, keepAlpha);
  m_bitmapCount = m_frameCount = 1;
  dbg_csol.Output("Init Texture\n");
  // The same steps in the same order as RebuildFrames, written out so that each gets its console
  // line.
  CreateTextures();
  dbg_csol.Output("Init local TPE\n");
  CreateLocalEntries();
  dbg_csol.Output("Compute Bounding Box\n");
  CalcBoundingBox();
  dbg_csol.Output("Create Mask\n");
  CreateMasks();
}

bool CSprite::AddFromBitmap(const TBitmap* image, bool transparent, bool smooth, bool keepAlpha) {
  if (!image || !image->pixels || m_type != SPRITE_TYPE_BITMAP) return false;
  // Frames of the data file have no bitmaps to add to: they are read back
  // from their pages first, and the sprite draws from its own textures.
  if (FramesFromDataFile()) {
    if (!CreateBitmapsFromPages()) {
      dbg_csol.Output("Unable to add a frame: the sprite's frames cannot be read back\n");
      return false;
    }
    // The page entries are dropped only after the read-back has succeeded, so a failure leaves
    // them in place.
    MEM_FREE(m_frameEntries);
    m_frameEntries = nullptr;
  }
  if (!FramesHaveBitmaps()) return false;
  // The first frame sets the sprite's size. Later ones are resized to it: a 32x32 image added to a
  // 64x64 sprite becomes 64x64.
  if (m_frameCount <= 0) {
    m_width = image->width;
    m_height = image->height;
  }
  CBitmap32* frame = CBitmap32::CreateFromImage(image, transparent, smooth, keepAlpha);
  if (!frame || !frame->Resize(m_width, m_height)) {
    CBitmap32_Free(frame);
    return false;
  }
  const int kept = std::max(m_frameCount, 0);
  auto** bitmaps = static_cast<CBitmap32**>(MEM_ALLOC(sizeof(CBitmap32*) * static_cast<size_t>(kept + 1)));
  // The frame pointers move to the longer array, so only the old array is freed, not the frames.
  // With 3 frames and 4 bitmaps, 0 to 2 move, bitmap 3 is freed, the new frame takes place 3 and
  // both counts become 4.
  for (int i = 0; i < kept; ++i) bitmaps[i] = m_bitmaps[i];
  for (int i = kept; i < m_bitmapCount; ++i) CBitmap32_Free(m_bitmaps[i]);
  bitmaps[kept] = frame;
  MEM_FREE(m_bitmaps);
  m_bitmaps = bitmaps;
  m_bitmapCount = m_frameCount = kept + 1;
  FreeLocalEntries();
  RebuildFrames();
  return true;
}

void CSprite::SetAlphaFromSprite(const CSprite* source) {
  // A source without frames would also make the modulo below divide by zero.
  if (!source || source->m_frameCount <= 0) return;
  if (FramesFromDataFile() || !FramesHaveBitmaps())
    return Code_Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated",
                             false);
  if (source->FramesFromDataFile() || !source->FramesHaveBitmaps())
    return Code_Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated",
                             false);
  for (int i = 0; i < m_frameCount; ++i) {
    // A shorter source repeats: 5 frames fed from 2 take source frames 0, 1, 0, 1, 0.
    const CBitmap32* from = source->m_bitmaps[i % source->m_frameCount];
    CBitmap32* scaled = nullptr;
    // A source of another size is scaled to the frame (nearest neighbour).
    if (from->GetWidth() != m_bitmaps[i]->GetWidth() || from->GetHeight() != m_bitmaps[i]->GetHeight()) {
      // The scaling works on a copy so that the source sprite keeps its own size. The copy lasts
      // for this one frame.
      scaled = CBitmap32::CreateCopy(from);
      scaled->Resize(m_bitmaps[i]->GetWidth(), m_bitmaps[i]->GetHeight());
      from = scaled;
    }
    m_bitmaps[i]->SetAlphaFrom(from);
    CBitmap32_Free(scaled);
  }
  // Only what is drawn is made again; the bounding box and masks are not recomputed here.
  CreateTextures();
  CreateLocalEntries();
}

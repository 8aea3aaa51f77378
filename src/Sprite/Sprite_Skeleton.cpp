// Skeleton sprites: loading from the data file and from files, the page
// textures, the name lists and the drawing entries.
#include "Sprite/Sprite_Skeleton.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Image/Image_Bitmap.h"
#include "Graphics/Graphics_Draw.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Skeleton/Skeleton_Json.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// Where the page images of the atlas being read come from: the one stored
// image of a data-file entry, or files in a folder.
struct PageSource {
  // Non-null selects the stored image and null selects files in the folder. It points into the
  // caller's bytes and is not owned.
  const uint8_t* texture = nullptr;
  size_t length = 0;
  // The page size stated by the data-file entry; unused when pages come from files.
  int width = 0, height = 0;
  // Empty or ending in a separator, because the page name is appended to it directly.
  std::string folder;
};

// The callback Atlas_Read is given, with the PageSource as its context. It answers true even when
// an image cannot be read, so a missing picture does not fail the whole atlas.
bool CreateAtlasTexture(skel::AtlasPage* page, void* context) {
  const PageSource& src = *static_cast<const PageSource*>(context);
  TBitmap* image = nullptr;
  if (src.texture) {
    image = Image_DecodeBitmap(src.texture, src.length);
    // The page takes the entry's size even when the decoded image differs: an entry of 2048x2048
    // over a 1024x1024 image gives a page of 2048 and a texture of 1024.
    if (image) page->width = src.width, page->height = src.height;
  } else {
    char path[4096];
    const std::string name = src.folder + page->name;
    size_t size = 0;
    uint8_t* bytes = LoadSave_FindReadFile(path, sizeof path, name.c_str()) ? LoadSave_ReadPath(path, &size) : nullptr;
    if (bytes) {
      image = Image_DecodeBitmap(bytes, size);
      MEM_FREE(bytes);
    }
    if (image) page->width = image->width, page->height = image->height;
  }
  if (!image) {
    dbg_csol.Output("Skeleton atlas page \"%s\": the image cannot be read\n", page->name.c_str());
    return true;  // the page keeps no texture; the atlas still needs its size
  }
  // Four bytes a pixel. The sides are widened before multiplying, so a large image does not
  // overflow int.
  page->texture = Texture_CreateFromPixels(image->width, image->height, image->pixels,
                                           static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4);
  TBitmap_Free(image);
  return true;
}

// The poses' serial counter only ever counts up, through restarts too: a
// pose's serial is never taken twice.
struct Kept {
  // Raised before it is handed out, so the first serial is 1 and a loaded sprite never gets 0.
  uint64_t serial = 0;
};
Kept kept;

// The atlas of its text, pages made through src; null, with a
// debug-console line, when the text is malformed.
std::unique_ptr<skel::Atlas> ReadAtlas(const std::vector<uint8_t>& text, PageSource* src) {
  // The error text is filled by the reader and shown only on failure. The half-read atlas is then
  // destroyed on return.
  auto atlas = std::make_unique<skel::Atlas>();
  std::string error;
  if (!skel::Atlas_Read(reinterpret_cast<const char*>(text.data()), text.size(), atlas.get(), &error,
                        CreateAtlasTexture, src)) {
    dbg_csol.Output("Error: %s\n", error.c_str());
    return nullptr;
  }
  return atlas;
}

// The skeleton of its JSON text over the atlas; null, with a debug-console
// line naming the source, when the text is malformed or uses what the
// format does not have.
std::unique_ptr<skel::SkeletonData> ReadData(const std::vector<uint8_t>& text, const skel::Atlas& atlas,
                                             const std::string& source) {
  std::string error;
  auto data = skel::Json_ReadSkeleton(reinterpret_cast<const char*>(text.data()), text.size(), atlas, &error);
  if (!data) dbg_csol.Output("Error: skeleton \"%s\": %s\n", source.c_str(), error.c_str());
  return data;
}

}  // namespace

// XOR with a value that depends only on the position, so running it twice gives the bytes back.
// The first three bytes are XORed with 0x5B, 0x7A and 0x99. Positions count from the start of the
// buffer, so each text must be passed separately and from its first byte.
void Skeleton_Scramble(uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] ^= static_cast<uint8_t>(i * 31 + 0x5B);
}

// The data was read over the atlas, so it goes first. The serial stays; the next successful load
// takes a new one.
void CSkeletonSprite::Free() {
  data.reset();
  reader = false;
  atlas.reset();
}

// The three parts lie back to back: with a JSON length of 100 and an atlas length of 40, the atlas
// starts at byte 100 and the image at 140. The caller must make sure the lengths fit the bytes.
// The source text is used only in the error line. A failed load has already freed the earlier
// skeleton.
bool CSkeletonSprite::CreateFromData(const uint8_t* json, uint32_t jsonLength, uint32_t atlasLength,
                                     uint32_t textureLength, int pageWidth, int pageHeight,
                                     const std::string& source) {
  Free();
  PageSource src;
  src.texture = json + jsonLength + atlasLength;
  src.length = textureLength;
  src.width = pageWidth;
  src.height = pageHeight;
  // Unscrambling works in place, so it is done on copies and the caller's bytes stay as they are.
  std::vector<uint8_t> jsonText(json, json + jsonLength), atlasText(json + jsonLength, json + jsonLength + atlasLength);
  Skeleton_Scramble(jsonText.data(), jsonText.size());
  Skeleton_Scramble(atlasText.data(), atlasText.size());
  atlas = ReadAtlas(atlasText, &src);
  if (!atlas) return false;
  reader = true;
  data = ReadData(jsonText, *atlas, source);
  if (!data) return false;
  // A serial is taken only once both atlas and data are read, so a failed load uses none up.
  serial = ++kept.serial;
  return true;
}

// Splits the path at the last separator of either kind and cuts the extension: "anim/hero.v2.json"
// becomes folder "anim/" and base "hero.v2". The dot is looked for only in the file name, so one
// in a folder name does no harm. The given extension is not used further.
bool CSkeletonSprite::CreateFromFile(const char* path) {
  const std::string p = path ? path : "";
  const size_t sep = p.find_last_of("\\/");
  const std::string folder = sep == std::string::npos ? "" : p.substr(0, sep + 1);
  std::string base = sep == std::string::npos ? p : p.substr(sep + 1);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  return CreateFromFiles(base, folder);
}

// Reads base.atlas, then base.json, from the folder. The atlas must come first because the
// skeleton is read over it.
bool CSkeletonSprite::CreateFromFiles(const std::string& base, const std::string& folder) {
  Free();
  PageSource src;
  src.folder = folder;
  // The output is filled only on success. The file's buffer is copied and freed here, so callers
  // own nothing but the vector.
  auto readText = [](const std::string& name, std::vector<uint8_t>* out) {
    char path[4096];
    size_t size = 0;
    uint8_t* bytes = LoadSave_FindReadFile(path, sizeof path, name.c_str()) ? LoadSave_ReadPath(path, &size) : nullptr;
    if (!bytes) return false;
    out->assign(bytes, bytes + size);
    MEM_FREE(bytes);
    return true;
  };
  std::vector<uint8_t> atlasText, jsonText;
  if (!readText(folder + base + ".atlas", &atlasText)) {
    dbg_csol.Output("Error: cannot read %s%s.atlas\n", folder.c_str(), base.c_str());
    return false;
  }
  atlas = ReadAtlas(atlasText, &src);
  if (!atlas) return false;
  if (!atlas->regions.empty())
    dbg_csol.Output("First region name: %s, x: %d, y: %d\n", atlas->regions[0].name.c_str(), atlas->regions[0].x,
                    atlas->regions[0].y);
  dbg_csol.Output("First page name: %s, size: %d, %d\n", atlas->pages[0].name.c_str(), atlas->pages[0].width,
                  atlas->pages[0].height);
  reader = true;
  if (!readText(folder + base + ".json", &jsonText)) {
    dbg_csol.Output("Error: cannot read %s%s.json\n", folder.c_str(), base.c_str());
    return false;
  }
  data = ReadData(jsonText, *atlas, folder + base + ".json");
  if (!data) return false;
  serial = ++kept.serial;
  // The data may have no default skin, and an empty name is then printed.
  dbg_csol.Output("Default skin name: %s\n", data->defaultSkin ? data->defaultSkin->name.c_str() : "");
  return true;
}

// --- Lists ---------------------------------------------------------------------------------

void CSkeletonSprite::ListAnimations(int32_t list) const {
  // Names are added after whatever the list already holds. An unknown list, or a sprite without
  // data, changes nothing.
  CDS_List* l = DsList_Get(list);
  if (!l || !data) return;
  for (const skel::Animation& a : data->animations) {
    // Holds the name for one pass and is released after the add.
    ScriptValue v = Value_MakeUndefined();
    Value_SetString(&v, a.name.c_str());
    l->Add(&v);
    ReleaseValue(&v);
  }
}

void CSkeletonSprite::ListSkins(int32_t list) const {
  CDS_List* l = DsList_Get(list);
  if (!l || !data) return;
  for (const auto& s : data->skins) {
    ScriptValue v = Value_MakeUndefined();
    Value_SetString(&v, s->name.c_str());
    l->Add(&v);
    ReleaseValue(&v);
  }
}

// Adds one map per slot, with the keys "name", "bone" and "attachment". The list receives the
// map's number as a real, and nothing here destroys the maps.
void CSkeletonSprite::ListSlots(int32_t list) const {
  CDS_List* l = DsList_Get(list);
  if (!l || !data) return;
  for (const skel::SlotData& s : data->slots) {
    // Each entry is a key, a number and a text; the number is 0.0 as all three values are texts.
    // The slot stores its bone as an index into the bones.
    const int32_t map = DsMap_CreateWithValues(3, "name", 0.0, s.name.c_str(), "bone", 0.0,
                                               data->bones[static_cast<size_t>(s.bone)].name.c_str(), "attachment",
                                               0.0, s.hasAttachment ? s.attachment.c_str() : "(none)");
    ScriptValue v = Value_MakeReal(map);
    l->Add(&v);
  }
}

// --- Drawing -------------------------------------------------------------------------------

namespace {

// A pose of the sprite with the named animation (else the first) on track 0
// and the named skin (else the default); null when the data cannot be posed.
std::unique_ptr<CSkeletonInstance> TemporaryPose(const CSkeletonSprite* s, const char* animation, const char* skin) {
  if (!s->Complete()) return nullptr;
  auto pose = std::make_unique<CSkeletonInstance>(s);
  if (!pose->Ok()) return nullptr;
  // An empty name means the same as null: the default choice.
  pose->SetAnimation(animation && *animation ? animation : nullptr);
  pose->SetSkin(skin && *skin ? skin : nullptr);
  return pose;
}

}  // namespace

// The pose is built for this call and destroyed on return, so nothing carries over from one draw
// to the next. A sprite that cannot be posed draws nothing.
void CSkeletonSprite::Draw(const char* animation, const char* skin, int frame, float x, float y, float xscale,
                           float yscale, float angle, uint32_t colour, float alpha) const {
  auto pose = TemporaryPose(this, animation, skin);
  if (!pose) return;
  pose->Pose(frame, x, y, xscale, yscale, angle, nullptr);
  pose->SendAttachments(colour, alpha);
}

// Scales the time to frames and rounds to the nearest. If a 2 second animation had 30 frames a
// loop, 0.5 seconds would give 7.5 + 0.5 = 8. The result is not wrapped: 3 seconds would give 45.
// No animation, or one without length, gives 0, which also avoids dividing by zero.
int CSkeletonSprite::FrameAtTime(const char* animation, float seconds) const {
  const skel::Animation* a = nullptr;
  if (data) a = animation && *animation ? data->FindAnimation(animation) : (data->animations.empty() ? nullptr : &data->animations[0]);
  if (!a || a->duration <= 0) return 0;
  const double frame = std::trunc(Skeleton_FramesPerLoop(a->duration) * static_cast<double>(seconds) / a->duration + 0.5);
  // Converting a double outside the range of int is undefined, so both ends are clamped. The test
  // is negated because every comparison with NaN is false.
  if (!(frame > -2147483648.0)) return INT32_MIN;  // NaN too
  return frame >= 2147483647.0 ? INT32_MAX : static_cast<int>(frame);
}

void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float seconds, float x, float y,
                               float xscale, float yscale, float angle, uint32_t colour, float alpha) const {
  auto pose = TemporaryPose(this, animation, skin);
  if (!pose) return;
  // The time is converted with the same animation name the pose was given, so the frame belongs to
  // the animation shown.
  pose->Pose(FrameAtTime(animation, seconds), x, y, xscale, yscale, angle, nullptr);
  pose->SendAttachments(colour, alpha);
}

// Posed like Draw, with the default skin, but the bounds are drawn instead of the attachments.
void CSkeletonSprite::DrawCollision(const char* animation, int frame, float x, float y, float xscale, float yscale,
                                    float angle) const {
  auto pose = TemporaryPose(this, animation, nullptr);
  if (!pose) return;
  pose->Pose(frame, x, y, xscale, yscale, angle, nullptr);
  pose->DrawBounds();
}

void CSkeletonSprite::DrawFrame(int frame, float x, float y, float xscale, float yscale, float angle,
                                uint32_t colour, float alpha) const {
  // The hook is optional. When it answers true it has done the drawing; otherwise the first
  // animation and the default skin are drawn.
  if (Skeleton_HooksKept->drawOwnPose && Skeleton_HooksKept->drawOwnPose(this, frame, x, y, xscale, yscale, angle, colour, alpha))
    return;
  Draw(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha);
}

#include "Run/Run_ChunkDispatch.h"

#include <array>
#include <iterator>

#include "Background/Background_Main.h"
#include "Code/Code_Record.h"
#include "Extension/Extension_Main.h"
#include "Font/Font_Main.h"
#include "Graphics_API/Graphics_API_Shader.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Platform/Console.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Header.h"
#include "Path/Path_Main.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "Sound/Audio_Group.h"
#include "Sound/Sound_Main.h"
#include "Sprite/Sprite_Main.h"

using namespace datafile;

// The slot names are compared with the compiled code's when binding.
static bool Slots_Load(const uint8_t*, uint32_t) { return true; }

// A game reads the files it comes with beside its data file (the save area
// first, then the game's folder); the builder takes no included files, and
// the entries of a data file made elsewhere are left where they are.
static bool IncludedFiles_Skip(const uint8_t*, uint32_t) {
  dbg_csol.Output(
      "LoadGameData: chunk DAFL skipped: included files are not read from the data file; a game reads its files "
      "beside it\n");
  return true;
}

// The one registration table. An owner without a reader yet is listed with
// null and gets a line on the debug console when its chunk is met.
constexpr ChunkRoute kRoutes[] = {
    {TAG_STRG, "strings", Strings_Load, CHUNK_ALWAYS},
    {TAG_GEN8, "header", Header_Load, CHUNK_ALWAYS},
    {TAG_OPTN, "options", Options_Load, CHUNK_ALWAYS},
    {TAG_CODE, "code", Code_Load, CHUNK_ALWAYS},
    {TAG_SCPT, "scripts", Script_Load, CHUNK_ALWAYS},
    {TAG_VARI, "slots", Slots_Load, CHUNK_ALWAYS},
    {TAG_EXTN, "extensions", Extension_Load, CHUNK_ALWAYS},
    {TAG_SOND, "audio", Audio_Load, CHUNK_NEW_AUDIO},
    {TAG_AGRP, "audio groups", AudioGroup_Load, CHUNK_NEW_AUDIO},
    {TAG_AUDO, "audio", Audio_LoadWaves, CHUNK_NEW_AUDIO},
    {TAG_SOND, "sounds (older system)", Sound_Init, CHUNK_OLD_AUDIO},
    {TAG_AUDO, "waves (older system)", Wave_Init, CHUNK_OLD_AUDIO},
    {TAG_SPRT, "sprites", Sprite_Load, CHUNK_ALWAYS},
    {TAG_BGND, "backgrounds", Background_Load, CHUNK_ALWAYS},
    {TAG_FONT, "fonts", Font_Load, CHUNK_ALWAYS},
    {TAG_PATH, "paths", Path_Load, CHUNK_ALWAYS},
    {TAG_TMLN, "timelines", TimeLine_Load, CHUNK_ALWAYS},
    {TAG_OBJT, "objects", Object_Load, CHUNK_ALWAYS},
    {TAG_ROOM, "rooms", Room_Load, CHUNK_ALWAYS},
    {TAG_SHDR, "shaders", Shader_Load, CHUNK_ALWAYS},
    {TAG_TPAG, "texture pages", TPage_Load, CHUNK_ALWAYS},
    {TAG_TXTR, "textures", TexturePage_Load, CHUNK_ALWAYS},
    {TAG_DAFL, "included files", IncludedFiles_Skip, CHUNK_ALWAYS},
};
namespace {
// The routes in use, wiring for the process (a test swaps a reader and puts it
// back).
struct Kept {
  std::array<ChunkRoute, std::size(kRoutes)> routes = std::to_array(kRoutes);
};
Kept kept;
}  // namespace

// The tables emptied by "initialise everything!" before any chunk is read.
struct TableReset {
  const char* name;
  void (*reset)();
};
static const TableReset s_resets[] = {
    {"Sound_ClearTables", Sound_ClearTables},      {"Sprite_Init", Sprite_Init}, {"Font_Init", Font_Init},
    {"Background_Init", Background_Init}, {"TexturePage_Free", TexturePage_Free},
    {"Room_Free", Room_Free},             {"Object_Free", Object_Free},
    {"Path_Free", Path_Free},             {"TimeLine_Free", TimeLine_Free},
    {"Script_Free", Script_Free},         {"Code_Free", Code_Free},
    {"Extension_Free", Extension_Free},
};

ChunkRoute* Chunk_FindRoute(uint32_t tag, bool newAudio) {
  for (ChunkRoute& r : kept.routes) {
    if (r.tag != tag) continue;
    if (r.when == CHUNK_NEW_AUDIO && !newAudio) continue;
    if (r.when == CHUNK_OLD_AUDIO && newAudio) continue;
    return &r;
  }
  return nullptr;
}


static bool Dispatch(const DataChunk& c, std::string* error) {
  ChunkRoute* r = Chunk_FindRoute(c.tag, Run_NewAudio);
  std::string tag = DataTag_Text(c.tag);
  if (!r) {
    // The older audio system has no AGRP reader; anything else is unknown.
    dbg_csol.Output("LoadGameData: chunk %s skipped\n", tag.c_str());
    return true;
  }
  if (!r->reader) {
    dbg_csol.Output("LoadGameData: chunk %s skipped: no reader for %s yet\n", tag.c_str(), r->owner);
    return true;
  }
  Chunk_ClearRefusalReason();
  if (r->reader(DataFileBase + c.body, c.size)) return true;
  if (error) {
    *error = "the " + std::string(r->owner) + " reader refused chunk " + tag;
    if (!Chunk_RefusalReason.empty()) *error += ": " + Chunk_RefusalReason;
  }
  return false;
}

bool LoadGameData(std::string* error) {
  dbg_csol.Output("initialise everything!\n");
  for (const TableReset& t : s_resets)
    if (t.reset) t.reset();
  const DataImage& img = DataFile_Image();
  const uint32_t first[] = {TAG_STRG, TAG_GEN8, TAG_OPTN, TAG_CODE};
  for (uint32_t tag : first)
    if (const DataChunk* c = img.Find(tag); c && !Dispatch(*c, error)) return false;
  for (const DataChunk& c : img.Chunks()) {
    if (c.tag == TAG_STRG || c.tag == TAG_GEN8 || c.tag == TAG_OPTN || c.tag == TAG_CODE) continue;
    if (!Dispatch(c, error)) return false;
  }
  return true;
}

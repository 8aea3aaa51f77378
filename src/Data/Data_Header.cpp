/*
 * Reads the header and options chunks into one shared state and answers lookups by option name or
 * constant index. The two lists stay in the image and are kept only as offsets, so lookups need
 * the same image still loaded. The readers ignore their size argument and rely on the image having
 * been checked beforehand.
 */
#include "Data/Data_Header.h"

#include <cstdlib>
#include <cstring>

#include "Data/Data_ChunkFormat.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_Image.h"

using namespace datafile;

AreaState<DataHeader, "Data"> Data_Header;

namespace {
DataHeader& s = VX_OWN(Data_Header);
}  // namespace

void Data_Header_Reset() {
  // Clears everything, then takes the switch from the command line again, since that outlives any
  // one image.
  s = {};
  s.steamSwitch = Run_Args.steam;
}

// Readers are handed a pointer, but the DataFile_ accessors count from the image start; the
// pointer must lie inside the current image.
static uint32_t Offset(const uint8_t* p) { return uint32_t(p - DataFileBase); }

bool Header_Load(const uint8_t* body, uint32_t /*size*/) {
  uint32_t at = Offset(body);
  s.header = body;
  uint32_t word0 = DataFile_U32(at + GEN8_FORMAT_WORD);
  s.debugData = (word0 & 0xFF) != 0;
  // A first word of 0x0E01 gives debug data on and format number 14.
  s.formatNumber = (word0 >> 8) & 0xFF;
  s.gameName = DataFile_Text(DataFile_U32(at + GEN8_NAME));
  s.configName = DataFile_Text(DataFile_U32(at + GEN8_CONFIG));
  s.displayName = DataFile_Text(DataFile_U32(at + GEN8_DISPLAY_NAME));
  s.projectName = DataFile_Text(DataFile_U32(at + GEN8_PROJECT_NAME));
  s.windowWidth = DataFile_S32(at + GEN8_WINDOW_WIDTH);
  s.windowHeight = DataFile_S32(at + GEN8_WINDOW_HEIGHT);
  // The 64-bit flags are put together from two words, low word first; the cast comes before the
  // shift so that the high half is not lost.
  s.optionFlags = s.formatNumber < GEN8_ALL_OPTIONS_BELOW
                        ? ~uint64_t(0)
                        : DataFile_U32(at + GEN8_OPTION_FLAGS) | uint64_t(DataFile_U32(at + GEN8_OPTION_FLAGS + 4)) << 32;
  s.nextInstanceId = DataFile_S32(at + GEN8_NEXT_INSTANCE_ID);
  s.nextTileId = DataFile_S32(at + GEN8_NEXT_TILE_ID);
  s.steamAppId = s.formatNumber >= GEN8_STEAM_FROM_FORMAT ? DataFile_S32(at + GEN8_STEAM_APP_ID) : 0;
  s.roomOrderCount = DataFile_S32(at + GEN8_ROOM_ORDER);
  s.roomOrder = static_cast<const int32_t*>(DataFile_At(at + GEN8_ROOM_ORDER + 4));
  s.steamSwitch = Run_Args.steam || (s.optionFlags & OPTION_NO_EXTERNALS) || Run_Args.startedWithExitTarget;
  return true;
}

static int32_t OptionInt(const char* name) {
  const char* v = Options_Get(name);
  return v ? int32_t(std::strtol(v, nullptr, 10)) : 0;
}

bool Options_Read(const uint8_t* body, uint32_t /*size*/) {
  uint32_t at = Offset(body);
  // Zero means no list. The older layout leaves both at zero, so lookups find nothing and the
  // version numbers below become 0.
  s.options = s.constants = 0;
  if (DataFile_U32(at) == OPTN_NEW_MARKER) {
    s.optionsFlags = DataFile_U32(at + OPTN_FLAGS) | uint64_t(DataFile_U32(at + OPTN_FLAGS + 4)) << 32;
    s.newAudio = (s.optionsFlags & OPTN_FLAG_NEW_AUDIO) != 0;
    s.options = at + OPTN_OPTIONS;
    // Skips the count word and 8 bytes per pair: with 3 options at offset 1000, the constants
    // start at 1028.
    s.constants = s.options + 4 + 8 * DataFile_U32(s.options);
  } else {
    s.optionsFlags = 0;
    s.newAudio = DataFile_U32(at + OPTN_OLD_NEW_AUDIO) != 0;
  }
  s.variableReadOption = (s.optionsFlags & OPTN_FLAG_VARIABLE_READ) != 0;
  // Looked up through Options_Get, so s.options has to be set by now.
  s.versionMajor = OptionInt("VersionMajor");
  s.versionMinor = OptionInt("VersionMinor");
  return true;
}

// A linear search by exact, case-sensitive name; if a name occurs twice, the first one wins.
const char* Options_Get(const char* name) {
  if (!s.options || !name) return nullptr;
  uint32_t n = DataFile_U32(s.options);
  for (uint32_t i = 0; i < n; i++) {
    const char* key = DataFile_Text(DataFile_U32(s.options + 4 + 8 * i));
    if (std::strcmp(key, name) == 0) return DataFile_Text(DataFile_U32(s.options + 8 + 8 * i));
  }
  return nullptr;
}

int32_t Options_ConstantCount() { return s.constants ? DataFile_S32(s.constants) : 0; }

void Options_Constant(int32_t index, const char** name, const char** value) {
  *name = *value = nullptr;
  if (index < 0 || index >= Options_ConstantCount()) return;
  *name = DataFile_Text(DataFile_U32(s.constants + 4 + 8 * uint32_t(index)));
  *value = DataFile_Text(DataFile_U32(s.constants + 8 + 8 * uint32_t(index)));
}

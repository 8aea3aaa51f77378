/*
 * Keeps one private copy of the game data along with its checked container, its shared address,
 * size and path, and the position of its string table. DataFile_Use drops the previous image,
 * copies and checks the new bytes, and publishes them only when both succeed. Strings_Load must
 * then have noted the table before Strings_Get can turn an index into text. Releasing clears all
 * of this except the serial.
 */
#include "Data/Data_Image.h"

#include <string>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkCheck.h"

AreaState<DataImageState, "Data"> Data_Image;
AreaState<DataImageKept, "Data"> Data_ImageKept;

namespace {
DataImageState& shared = VX_OWN(Data_Image);
struct State {
  DataImage image;
  uint8_t* copy = nullptr;
  const uint8_t* strings = nullptr;  // the STRG body
  int32_t stringCount = 0;
};
State s;
}  // namespace

const DataImage& DataFile_Image() { return s.image; }

void DataFile_Release() {
  MemoryManager_Free(s.copy);
  MemoryManager_Free(shared.path);
  s = {};
  shared = {};
}

bool DataFile_Use(const uint8_t* bytes, size_t size, const char* path, char** error) {
  // The old image goes first, so a failed load leaves no image loaded.
  DataFile_Release();
  std::string why;
  if (size > DATA_FILE_MAX_SIZE) why = "the file is too large";
  uint8_t* copy = nullptr;
  if (why.empty()) {
    copy = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(size ? size : 1));
    if (size) std::memcpy(copy, bytes, size);
    DataImage img;
    if (img.Open(copy, size, &why) && DataCheck_All(img, &why)) {
      s.copy = copy;
      s.image = img;
      shared.base = copy;
      shared.size = img.Size();
      shared.path = String_Duplicate(path);
      ++VX_OWN(Data_ImageKept).serial;
      return true;
    }
  }
  MemoryManager_Free(copy);
  if (error) {
    std::string text = std::string("The game data \"") + (path ? path : "") + "\" cannot be loaded: " + why;
    *error = String_Duplicate(text.c_str());
  }
  return false;
}

bool Strings_Load(const uint8_t* body, uint32_t /*size*/) {
  s.strings = body;
  std::memcpy(&s.stringCount, body, 4);
  return true;
}

int32_t Strings_Count() { return s.stringCount; }

const void* Strings_Table() { return s.strings ? s.strings + 4 : nullptr; }

const char* Strings_Get(int32_t index) {
  if (!s.strings || index < 0 || index >= s.stringCount) return nullptr;
  uint32_t off;
  // Entries follow the four-byte count, so entry 2 is read from byte 12 of the body.
  std::memcpy(&off, s.strings + 4 + 4 * index, 4);
  return DataFile_Text(off);
}

#include "Data/Data_Image.h"

#include <string>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkCheck.h"

const uint8_t* DataFileBase = nullptr;
uint32_t DataFileSize = 0;
char* DataFilePath = nullptr;
uint32_t DataFileSerial = 0;

static DataImage s_image;
static uint8_t* s_copy = nullptr;
static const uint8_t* s_strings = nullptr;  // the STRG body
static int32_t s_stringCount = 0;

const DataImage& DataFile_Image() { return s_image; }

void DataFile_Release() {
  MemoryManager_Free(s_copy);
  s_copy = nullptr;
  DataFileBase = nullptr;
  DataFileSize = 0;
  s_image = DataImage();
  s_strings = nullptr;
  s_stringCount = 0;
  MemoryManager_Free(DataFilePath);
  DataFilePath = nullptr;
}

bool DataFile_Use(const uint8_t* bytes, size_t size, const char* path, char** error) {
  DataFile_Release();
  std::string why;
  if (size > DATA_FILE_MAX_SIZE) why = "the file is too large";
  uint8_t* copy = nullptr;
  if (why.empty()) {
    copy = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(size ? size : 1));
    if (size) std::memcpy(copy, bytes, size);
    DataImage img;
    if (img.Open(copy, size, &why) && DataCheck_All(img, &why)) {
      s_copy = copy;
      s_image = img;
      DataFileBase = copy;
      DataFileSize = img.Size();
      DataFilePath = String_Duplicate(path);
      ++DataFileSerial;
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
  s_strings = body;
  std::memcpy(&s_stringCount, body, 4);
  return true;
}

int32_t Strings_Count() { return s_stringCount; }

const void* Strings_Table() { return s_strings ? s_strings + 4 : nullptr; }

const char* Strings_Get(int32_t index) {
  if (!s_strings || index < 0 || index >= s_stringCount) return nullptr;
  uint32_t off;
  std::memcpy(&off, s_strings + 4 + 4 * index, 4);
  return DataFile_Text(off);
}

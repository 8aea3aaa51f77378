// The shader chunk: entry i is shader i, with GLSL vertex and fragment text
// and the names of its vertex inputs.
#include <cstring>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Shader.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

// The body starts with a 32-bit count, followed by one 32-bit offset an entry: the offset of entry
// 2 is at byte 4 + 4 * 2 = 12. The reads go through memcpy, so the body needs no alignment.
bool Shader_Load(const uint8_t* body, uint32_t /*size*/) {
  Shader_FreeAll();
  uint32_t n;
  std::memcpy(&n, body, 4);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t off;
    std::memcpy(&off, body + 4 + 4 * i, 4);
    if (!off) {
      Shader_Add(nullptr, nullptr, nullptr, nullptr, 0);  // keeps the later indices
      continue;
    }
    // Offsets go to the data-file readers as they are; they are not added to body.
    const char* name = DataFile_Text(DataFile_U32(off + SHDR_NAME));
    const uint32_t kind = DataFile_U32(off + SHDR_KIND);
    if (kind != SHADER_KIND_GLSL) {
      GraphicsDevice_ReportError("Shader %s is of kind %u; only GLSL shaders are drawn\n", name ? name : "", kind);
      // Takes up a slot as well, so the entries after it keep their indices.
      Shader_Add(nullptr, nullptr, nullptr, nullptr, 0);
      continue;
    }
    const uint32_t count = DataFile_U32(off + SHDR_ATTRIBUTES);
    auto* attributes = static_cast<const char**>(MEM_ALLOC(sizeof(char*) * (count ? count : 1)));
    for (uint32_t k = 0; k < count; ++k)
      attributes[k] = DataFile_Text(DataFile_U32(off + SHDR_ATTRIBUTES + 4 + 4 * k));
    const char* vertex = DataFile_Text(DataFile_U32(off + SHDR_VERTEX));
    const char* fragment = DataFile_Text(DataFile_U32(off + SHDR_FRAGMENT));
    Shader_Add(name ? name : "", vertex ? vertex : "", fragment ? fragment : "", attributes, static_cast<int>(count));
    // Shader_Add has duplicated the names, so only the array of pointers is released.
    MEM_FREE(attributes);
  }
  return true;
}

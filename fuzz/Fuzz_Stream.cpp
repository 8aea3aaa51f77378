// Arbitrary bytes as a memory stream: every read, seek, borrow, copy,
// descramble and the zlib payload reader must stay inside the blocks and
// give back every block it takes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbg_csol.SetEchoToStdout(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CStream s(0);
  s.Write(data, static_cast<int64_t>(size));
  int32_t control = 0;
  if (size >= 4) std::memcpy(&control, data, 4);

  // The payload reader from a few positions.
  for (int64_t at : {int64_t{0}, int64_t{4}, int64_t{control & 0xFF}}) {
    s.SetPosition(at);
    CStream::Delete(ZDecompressStream(&s));
  }
  // Strings, integers and reals to the end.
  s.SetPosition(0);
  while (s.GetPosition() < s.GetSize()) {
    int32_t before = s.GetPosition();
    MemoryManager_Free(s.ReadString());
    s.ReadInt();
    s.ReadReal();
    if (s.GetPosition() == before) s.Seek(1, 1);
  }
  // Seeks, borrows and copies driven by the input.
  s.Seek(control, control >> 16);
  CStream window;
  window.CopyFrom(&s, control, true);
  window.SetPosition(0);
  window.ReadInt();
  window.WriteInt(control);  // makes a block of its own
  CStream copy;
  copy.CopyFrom(&s, control >> 8, false);
  copy.CopyFrom(&s, 0, false);
  s.Descramble(static_cast<uint32_t>(control), control >> 4, control >> 12);
  char* hex = nullptr;
  s.ToHex(&hex);
  CStream back;
  back.FromHex(hex);
  if (hex && (back.GetSize() != s.GetPosition() || std::memcmp(back.GetData(), s.GetData(), back.GetSize()) != 0))
    std::abort();
  MemoryManager_Free(hex);
  // The bytes as hexadecimal text.
  std::string text(reinterpret_cast<const char*>(data), size);
  CStream fromText;
  fromText.FromHex(text.c_str());
  return 0;
}

// Feeds arbitrary bytes to the remote debugger's packet handler as one
// request of a connected debugger: any type, count, length, offset or
// address the bytes say. Nothing may read outside the packet, write outside
// a watch's code, or follow an address the game did not report. A few data
// structures, a buffer and a compiled code record give the requests
// something to find.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_Record.h"
#include "Debug/Debug_Remote.h"
#include "Debug/Debug_VM.h"
#include "Networking/Networking_Wire.h"
#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Data_Structures_Priority.h"
#include "Support/Support_Data_Structures_Stack.h"

namespace {

class Discard : public DebugConnection {
 public:
  void Send(const uint8_t*, int32_t) override {}
};

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  const int32_t list = DsList_Create();
  ScriptValue v = Value_MakeReal(1);
  for (int i = 0; i < 5; ++i) DsList_Get(list)->Add(&v);
  DsMap_CreateWithValues(1, "k", 2.0, nullptr);
  DsStack_Create();
  DsQueue_Create();
  DsPriority_Create();
  DsGrid_Create(3, 3);
  Buffer_Create(3000, BUFFER_GROW, 1);
  static CCode code(CODE_PROGRAM, "x = 1; y = x + 2; if (y > 2) z = 3;", "fuzz");
  if (CCode::Compile(&code, "fuzz")) {
    code.m_index = 0;
    code.m_next = Code_List;
    Code_ReplaceList(&code);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  if (size > (1u << 20)) return 0;
  // The networking layer hands over whole packets that start with the
  // debugger's header; the rest is the fuzzer's.
  std::vector<uint8_t> packet(16 + size);
  Net_PutWord(packet.data(), NET_DEBUG_TAG);
  Net_PutWord(packet.data() + 4, 44);
  Net_PutWord(packet.data() + 8, uint32_t(packet.size()));
  std::memcpy(packet.data() + 12, data, size);
  Buffer_Standard reply(256, BUFFER_GROW, 1);
  Discard connection;
  ProcessDebugPacket(&connection, &reply, packet.data(), int32_t(packet.size()));
  // Planted words must never be left behind in code.
  VM_ClearBreakpoints();
  return 0;
}

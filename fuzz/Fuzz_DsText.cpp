// Feeds arbitrary text to every text-form reader (stack, queue, list,
// priority queue and grid, in both encodings, and the map form). A refused
// text must leave the structure as it was; an accepted one must write a text
// that reads back to the very same text. Any crash, leak or undefined
// behaviour is a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Data_Structures_Priority.h"
#include "Support/Support_Data_Structures_Stack.h"

namespace {

std::string Take(char* text) {
  std::string s = text ? text : "<null>";
  MemoryManager_Free(text);
  return s;
}

// One kind's reader under test: a structure holding something, a fresh one
// for the round trip.
template <class T, class Read>
void Check(T* held, T* fresh, const char* text, Read read) {
  std::string before = Take(held->WriteText());
  if (!read(held, text)) {
    if (Take(held->WriteText()) != before) std::abort();  // refused, yet changed
    return;
  }
  std::string written = Take(held->WriteText());
  if (!read(fresh, written.c_str())) std::abort();  // our own text refused
  if (Take(fresh->WriteText()) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbg_csol.SetEchoToStdout(false);
  rel_csol.SetEchoToStdout(false);
  DS_SetErrorReporter([](const char*, bool) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* t = text.c_str();  // up to the first zero byte, as a script string
  ScriptValue seed = Value_MakeReal(1.5);
  for (bool legacy : {false, true}) {
    auto readStream = [legacy](auto* s, const char* x) { return s->ReadText(x, legacy); };
    // The round trip reads our own text, which is always the current encoding.
    auto check = [&](auto* held, auto* fresh) {
      std::string before = Take(held->WriteText());
      if (!readStream(held, t)) {
        if (Take(held->WriteText()) != before) std::abort();
        return;
      }
      std::string written = Take(held->WriteText());
      if (!fresh->ReadText(written.c_str(), false) || Take(fresh->WriteText()) != written) std::abort();
    };
    CDS_Stack* stack = DsStack_Get(DsStack_Create());
    stack->Push(&seed);
    check(stack, DsStack_Get(DsStack_Create()));
    CDS_Queue* queue = DsQueue_Get(DsQueue_Create());
    queue->Enqueue(&seed);
    check(queue, DsQueue_Get(DsQueue_Create()));
    CDS_List* list = DsList_Get(DsList_Create());
    list->Add(&seed);
    check(list, DsList_Get(DsList_Create()));
    CDS_Priority* pq = DsPriority_Get(DsPriority_Create());
    pq->Add(&seed, &seed);
    check(pq, DsPriority_Get(DsPriority_Create()));
    CDS_Grid* grid = DsGrid_Get(DsGrid_Create(2, 1));
    grid->SetCell(1, 0, &seed);
    check(grid, DsGrid_Get(DsGrid_Create(1, 1)));
  }
  CDS_Map* map = DsMap_Get(DsMap_CreateSized(64));
  map->Add(&seed, &seed);
  Check(map, DsMap_Get(DsMap_CreateSized(64)), t, [](CDS_Map* m, const char* x) { return m->ReadText(x); });
  DS_FreeAll();
  return 0;
}

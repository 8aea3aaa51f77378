// The text forms and the memory stream: writing and reading a list and a map
// of 100,000 entries, and a million small stream writes.
#include <benchmark/benchmark.h>

#include <string>

#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Stream.h"

namespace {

constexpr int kEntries = 100000;

// Half the entries are the same text and half are reals. The reals sit at odd i, so each has a
// fraction to write: 0.5 for i = 1, 1.5 for i = 3. The handle is not kept; the benchmarks get rid
// of the list through DS_FreeAll.
CDS_List* FilledList() {
  CDS_List* list = DsList_Get(DsList_Create());
  ScriptValue text = Value_MakeUndefined();
  Value_SetString(&text, "some text");
  for (int i = 0; i < kEntries; ++i) {
    ScriptValue v = Value_MakeReal(i * 0.5);
    list->Add(i % 2 ? &v : &text);
  }
  // Released while the list is still to be used, so the list must not depend on this value after
  // Add.
  ReleaseValue(&text);
  return list;
}

CDS_Map* FilledMap() {
  CDS_Map* map = DsMap_Get(DsMap_Create());
  for (int i = 0; i < kEntries; ++i) {
    ScriptValue key = Value_MakeUndefined();
    Value_SetString(&key, ("key" + std::to_string(i)).c_str());
    ScriptValue value = Value_MakeReal(i);
    map->Add(&key, &value);
    // Each key owns its own text, so it is released on every pass and not once at the end.
    ReleaseValue(&key);
  }
  return map;
}

void BM_ListWriteText(benchmark::State& state) {
  CDS_List* list = FilledList();
  // WriteText returns a block that the caller frees, so the release is timed along with the
  // writing.
  for (auto _ : state) MemoryManager_Free(list->WriteText());
  state.SetItemsProcessed(state.iterations() * kEntries);
  DS_FreeAll();
}

void BM_ListReadText(benchmark::State& state) {
  CDS_List* list = FilledList();
  char* text = list->WriteText();
  // The text is read back into the list it came from, which is not emptied here between
  // iterations. The text is a separate block and stays the same for every read.
  for (auto _ : state) benchmark::DoNotOptimize(list->ReadText(text, false));
  MemoryManager_Free(text);
  state.SetItemsProcessed(state.iterations() * kEntries);
  DS_FreeAll();
}

void BM_MapWriteText(benchmark::State& state) {
  CDS_Map* map = FilledMap();
  for (auto _ : state) MemoryManager_Free(map->WriteText());
  state.SetItemsProcessed(state.iterations() * kEntries);
  DS_FreeAll();
}

void BM_MapReadText(benchmark::State& state) {
  CDS_Map* map = FilledMap();
  char* text = map->WriteText();
  for (auto _ : state) benchmark::DoNotOptimize(map->ReadText(text));
  MemoryManager_Free(text);
  state.SetItemsProcessed(state.iterations() * kEntries);
  DS_FreeAll();
}

void BM_StreamWriteInt(benchmark::State& state) {
  for (auto _ : state) {
    // A new stream of size 0 each time, so every iteration pays for growing it through a million
    // writes.
    CStream s(0);
    for (int i = 0; i < 1000000; ++i) s.WriteInt(i);
    benchmark::DoNotOptimize(s.GetData());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

}  // namespace

BENCHMARK(BM_ListWriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapWriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamWriteInt)->Unit(benchmark::kMillisecond);

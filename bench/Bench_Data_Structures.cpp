// Maps and lists against the standard containers doing the same job:
// 1,000,000 map sets then finds, 1,000,000 list adds then finds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

constexpr int kEntries = 1000000;
constexpr int kListFinds = 100;

// Each iteration makes, fills, searches and destroys its own map, so all four are in the time. The
// bucket count is the one thing that differs between the two benchmarks that call this.
void MapSetFind(benchmark::State& state, int32_t buckets) {
  for (auto _ : state) {
    int32_t h = DsMap_CreateSized(buckets);
    CDS_Map* m = DsMap_Get(h);
    // One key and one value serve all the calls and are overwritten in between, which relies on
    // Set storing what they hold and not their addresses.
    ScriptValue key = Value_MakeReal(0), value = Value_MakeReal(0);
    for (int i = 0; i < kEntries; ++i) {
      key.real = value.real = i;
      m->Set(&key, &value);
    }
    double sum = 0;
    for (int i = 0; i < kEntries; ++i) {
      key.real = i;
      // Every key looked up was set in the loop above, so the entry is used without a test. Adding
      // up the values gives the finds a result that has to be computed.
      sum += m->Find(&key)->value.real;
    }
    benchmark::DoNotOptimize(sum);
    DsMap_Destroy(h);
  }
  // Each entry counts twice, once for its set and once for its find: 2,000,000 items per
  // iteration.
  state.SetItemsProcessed(state.iterations() * 2 * kEntries);
}

void BM_DsMapSetFind_DefaultBuckets(benchmark::State& state) { MapSetFind(state, DS_MAP_DEFAULT_BUCKETS); }
// 1 << 20 is 1,048,576 buckets, slightly more than the 1,000,000 entries, so there is less than
// one entry per bucket on average.
void BM_DsMapSetFind_1MBuckets(benchmark::State& state) { MapSetFind(state, 1 << 20); }

void BM_StdUnorderedMapSetFind(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_map<double, double> m;
    for (int i = 0; i < kEntries; ++i) m[i] = i;
    double sum = 0;
    for (int i = 0; i < kEntries; ++i) sum += m.find(i)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * kEntries);
}

void MapSetFindStrings(benchmark::State& state, int32_t buckets) {
  std::vector<std::string> keys;
  // The key texts are built before the timed loop, so formatting them costs the measurement
  // nothing. The vector must not change afterwards, since the map's keys are pointers into its
  // strings.
  for (int i = 0; i < kEntries; ++i) keys.push_back("key" + std::to_string(i));
  for (auto _ : state) {
    int32_t h = DsMap_CreateSized(buckets);
    CDS_Map* m = DsMap_Get(h);
    ScriptValue key = Value_MakeUndefined(), value = Value_MakeReal(0);
    // The kind is set by hand instead of through Value_SetString, so that no copy of the text is
    // made for the key on this side.
    key.kind = VALUE_STRING;
    for (int i = 0; i < kEntries; ++i) {
      key.str = const_cast<char*>(keys[i].c_str());  // borrowed: never released
      value.real = i;
      m->Set(&key, &value);
    }
    double sum = 0;
    for (int i = 0; i < kEntries; ++i) {
      key.str = const_cast<char*>(keys[i].c_str());
      sum += m->Find(&key)->value.real;
    }
    benchmark::DoNotOptimize(sum);
    DsMap_Destroy(h);
  }
  state.SetItemsProcessed(state.iterations() * 2 * kEntries);
}

void BM_DsMapSetFindStrings_DefaultBuckets(benchmark::State& state) {
  MapSetFindStrings(state, DS_MAP_DEFAULT_BUCKETS);
}
void BM_DsMapSetFindStrings_1MBuckets(benchmark::State& state) { MapSetFindStrings(state, 1 << 20); }

void BM_StdUnorderedMapSetFindStrings(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int i = 0; i < kEntries; ++i) keys.push_back("key" + std::to_string(i));
  for (auto _ : state) {
    std::unordered_map<std::string, double> m;
    // Inserting copies the key's text into the container, so the time includes those string
    // copies.
    for (int i = 0; i < kEntries; ++i) m[keys[i]] = i;
    double sum = 0;
    for (int i = 0; i < kEntries; ++i) sum += m.find(keys[i])->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * kEntries);
}

// Adds 1,000,000 reals, then finds kListFinds values spread over the list.
void BM_DsListAddFind(benchmark::State& state) {
  for (auto _ : state) {
    int32_t h = DsList_Create();
    CDS_List* l = DsList_Get(h);
    ScriptValue v = Value_MakeReal(0);
    for (int i = 0; i < kEntries; ++i) {
      v.real = i;
      l->Add(&v);
    }
    int64_t sum = 0;
    for (int f = 0; f < kListFinds; ++f) {
      // The wanted values are 7, 10,007, 20,007 and so on to 990,007. Each was added, so no search
      // ends without a match.
      v.real = (kEntries / kListFinds) * f + 7;
      sum += l->FindIndex(&v);
    }
    benchmark::DoNotOptimize(sum);
    DsList_Destroy(h);
  }
}

void BM_StdVectorAddFind(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> l;
    for (int i = 0; i < kEntries; ++i) l.push_back(i);
    int64_t sum = 0;
    for (int f = 0; f < kListFinds; ++f) {
      double want = (kEntries / kListFinds) * f + 7;
      // The value equals its position, so a find compares 495,008 elements on average and the 100
      // finds together about 49.5 million. This outweighs the 1,000,000 adds.
      sum += std::find(l.begin(), l.end(), want) - l.begin();
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

// Registered so that each standard container is reported right after the maps or the list it is
// compared with.
BENCHMARK(BM_DsMapSetFind_DefaultBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsMapSetFind_1MBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapSetFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsMapSetFindStrings_DefaultBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsMapSetFindStrings_1MBuckets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapSetFindStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsListAddFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdVectorAddFind)->Unit(benchmark::kMillisecond);

#include "Graphics_API/Graphics_API_PageDecode.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "Graphics/Graphics_Image.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_ChunkFormat.h"
#include "Run/Run_Data.h"

using namespace datafile;

namespace {

struct Job {
  const uint8_t* png;
  uint32_t size;
  uint32_t* words;
  int width, height;
};

struct Ahead {
  std::vector<Job> jobs;
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const uint8_t* base = nullptr;  // the image the jobs point into
  uint32_t serial = 0;
};
Ahead g;

void Work() {
  for (size_t i; (i = g.next.fetch_add(1)) < g.jobs.size();) {
    Job& j = g.jobs[i];
    j.words = PNG_LoadARGB(j.png, j.size, &j.width, &j.height);
  }
}

void Join() {
  for (std::thread& t : g.workers) t.join();
  g.workers.clear();
}

}  // namespace

void PageDecode_Start() {
  PageDecode_Discard();
  const DataImage& img = DataFile_Image();
  const DataChunk* c = img.Find(TAG_TXTR);
  if (!c || !DataFileBase || c->size < 4) return;
  // The loader has checked the chunk; the ranges are checked again here
  // because this runs before anything else reads it.
  const uint32_t n = img.U32(c->body);
  if (uint64_t(n) * 4 + 4 > c->size) return;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t off = img.U32(c->body + 4 + 4 * i);
    if (!off || !img.Has(off, TXTR_ENTRY_SIZE)) continue;
    const uint32_t size = img.U32(off + TXTR_SIZE), data = img.U32(off + TXTR_DATA);
    if (data && size && img.Has(data, size)) g.jobs.push_back(Job{DataFileBase + data, size, nullptr, 0, 0});
  }
  if (g.jobs.empty()) return;
  g.base = DataFileBase;
  g.serial = DataFileSerial;
  g.next = 0;
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t count = std::min({g.jobs.size(), cores, size_t(4)});
  // Without a thread the pages are decoded when their textures are made.
  try {
    for (size_t i = 0; i < count; ++i) g.workers.emplace_back(Work);
  } catch (const std::system_error&) {
  }
}

uint32_t* PageDecode_Take(const uint8_t* png, uint32_t size, int* width, int* height) {
  if (g.jobs.empty()) return nullptr;
  Join();
  if (g.base != DataFileBase || g.serial != DataFileSerial) {
    PageDecode_Discard();
    return nullptr;
  }
  for (Job& j : g.jobs) {
    if (j.png != png || j.size != size || !j.words) continue;
    uint32_t* words = j.words;
    j.words = nullptr;
    *width = j.width;
    *height = j.height;
    return words;
  }
  return nullptr;
}

void PageDecode_Discard() {
  Join();
  for (Job& j : g.jobs) MEM_FREE(j.words);
  g.jobs.clear();
  g.base = nullptr;
  g.serial = 0;
}

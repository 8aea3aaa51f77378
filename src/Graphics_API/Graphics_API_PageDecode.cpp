#include "Graphics_API/Graphics_API_PageDecode.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "Image/Image_File.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

namespace {

enum JobState { WAITING, DECODING, DONE };

struct Job {
  const uint8_t* png = nullptr;
  uint32_t size = 0;
  std::atomic<int> state{WAITING};
  uint32_t* words = nullptr;  // written by whoever moved the state to DECODING
  int width = 0, height = 0;
};

struct Ahead {
  std::unique_ptr<Job[]> jobs;
  size_t count = 0;
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const uint8_t* base = nullptr;  // the image the jobs point into
  uint32_t serial = 0;
};
// The decoders outlive a restart's reset; the run's end joins them (PageDecode_Discard).
Ahead kept;

// Decodes the job if nobody has begun it; false when somebody has.
bool Claim(Job& j) {
  int expected = WAITING;
  if (!j.state.compare_exchange_strong(expected, DECODING)) return false;
  j.words = PNG_LoadARGB(j.png, j.size, &j.width, &j.height);
  j.state.store(DONE, std::memory_order_release);
  j.state.notify_all();
  return true;
}

void Work() {
  for (size_t i; (i = kept.next.fetch_add(1)) < kept.count;) Claim(kept.jobs[i]);
}

void Join() {
  for (std::thread& t : kept.workers) t.join();
  kept.workers.clear();
}

Job* Find(const uint8_t* png, uint32_t size) {
  if (!kept.count) return nullptr;
  if (kept.base != DataFileBase || kept.serial != DataFileSerial) {
    PageDecode_Discard();
    return nullptr;
  }
  for (size_t i = 0; i < kept.count; ++i)
    if (kept.jobs[i].png == png && kept.jobs[i].size == size) return &kept.jobs[i];
  return nullptr;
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
  std::vector<std::pair<uint32_t, uint32_t>> images;  // offset, size
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t off = img.U32(c->body + 4 + 4 * i);
    if (!off || !img.Has(off, TXTR_ENTRY_SIZE)) continue;
    const uint32_t size = img.U32(off + TXTR_SIZE), data = img.U32(off + TXTR_DATA);
    if (data && size && img.Has(data, size)) images.emplace_back(data, size);
  }
  if (images.empty()) return;
  kept.jobs = std::make_unique<Job[]>(images.size());
  kept.count = images.size();
  for (size_t i = 0; i < images.size(); ++i) {
    kept.jobs[i].png = DataFileBase + images[i].first;
    kept.jobs[i].size = images[i].second;
  }
  kept.base = DataFileBase;
  kept.serial = DataFileSerial;
  kept.next = 0;
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t count = std::min({kept.count, cores, size_t(4)});
  // Without a thread the pages are decoded when their textures are made.
  try {
    for (size_t i = 0; i < count; ++i) kept.workers.emplace_back(Work);
  } catch (const std::system_error&) {
  }
}

uint32_t* PageDecode_Take(const uint8_t* png, uint32_t size, int* width, int* height) {
  Job* j = Find(png, size);
  if (!j) return nullptr;
  if (!Claim(*j))
    for (int s; (s = j->state.load(std::memory_order_acquire)) != DONE;) j->state.wait(s);
  uint32_t* words = j->words;
  j->words = nullptr;
  if (!words) return nullptr;
  *width = j->width;
  *height = j->height;
  return words;
}

bool PageDecode_Done(const uint8_t* png, uint32_t size) {
  const Job* j = Find(png, size);
  return j && j->state.load(std::memory_order_acquire) == DONE && j->words;
}

void PageDecode_Discard() {
  Join();
  for (size_t i = 0; i < kept.count; ++i) MEM_FREE(kept.jobs[i].words);
  kept.jobs.reset();
  kept.count = 0;
  kept.base = nullptr;
  kept.serial = 0;
}

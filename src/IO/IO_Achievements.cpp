/*
 * Holds achievements and scores waiting to be sent in a linked queue and mirrors it in a cache
 * file. Adding, removing and requeueing after a failure rewrite the whole file when it has a name.
 * Achievements_Pump drives a state machine over the queue: it sends the head, waits for
 * Achievements_SendResult to record the answer, and on a later call removes the entry, or moves it
 * to the tail and pauses.
 */
#include "IO/IO_Achievements.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "IO/IO_ServiceFiles.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Mutex.h"
#include "Platform/Platform_Services.h"

namespace {

// The queue outlives a restart: its entries wait to be sent by the next game
// too (its cache file keeps them between processes). QueueLock guards it.
struct Queue {
  AchievementEntry* head = nullptr;
  AchievementEntry* tail = nullptr;
  int count = 0;
  bool dirty = false;
  AchievementSendState state = ACH_IDLE;
  // The entry handed to the platform and awaiting its answer; it is still linked in the queue.
  // AchievementCache_Remove nulls it, so the pump does not follow a freed entry.
  AchievementEntry* current = nullptr;
  int countdown = 0;
  bool available = false;
} kept;

Mutex& QueueLock() {
  static Mutex lock("comsachievementcache");
  return lock;
}

// The cache file's name, or "" when the platform has no user prefix.
std::string CacheFileName() {
  const char* prefix = Platform_GetUserPrefix();
  if (!prefix) return {};
  return std::string(prefix) + "achievementcache.dat";
}

uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void WriteLE32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Link(AchievementEntry* e) {
  e->prev = kept.tail;
  e->next = nullptr;
  if (kept.tail) {
    kept.tail->next = e;
  } else {
    kept.head = e;
  }
  kept.tail = e;
  ++kept.count;
  kept.dirty = true;
}

// A lone entry has neither neighbour, so head and tail both become null. Nothing is freed here;
// the caller frees or relinks e.
void Unlink(AchievementEntry* e) {
  if (e->prev) {
    e->prev->next = e->next;
  } else {
    kept.head = e->next;
  }
  if (e->next) {
    e->next->prev = e->prev;
  } else {
    kept.tail = e->prev;
  }
  e->prev = e->next = nullptr;
  --kept.count;
  kept.dirty = true;
}

// Queues without writing the file.
bool Queue_Add(int32_t type, const char* name, uint32_t value) {
  // Refuses only above the limit: with 2048 queued one more is taken, and at 2049 the next is
  // refused.
  if (kept.count > ACHIEVEMENT_QUEUE_LIMIT) return false;
  const size_t length = name ? std::strlen(name) : 0;
  // One block holds the fields, the name and its NUL, so a single MEM_FREE releases them together.
  // A null name is stored as an empty one.
  auto* e = static_cast<AchievementEntry*>(MEM_ALLOC(sizeof(AchievementEntry) + length + 1));
  e->type = type;
  e->name = reinterpret_cast<char*>(e + 1);
  if (length) std::memcpy(e->name, name, length);
  e->name[length] = '\0';
  e->value = value;
  Link(e);
  return true;
}

}  // namespace

void AchievementCache_Load() {
  // The queue outlives a restart, so loading over entries it still holds would duplicate them.
  if (kept.count > 0) return;
  const std::string fileName = CacheFileName();
  if (fileName.empty()) return;
  size_t size = 0;
  uint8_t* image = Services_Files()->readSaveFile(fileName.c_str(), &size);
  if (!image) return;
  // Every read stays inside the image: a record cut short (no NUL after
  // the name, or fewer than 4 value bytes) ends the load.
  bool added = false;
  size_t pos = 0;
  while (pos < size && size - pos >= 4) {
    const uint8_t* name = image + pos + 4;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(name, 0, size - pos - 4));
    if (!nul) break;
    const size_t n = static_cast<size_t>(nul - name);
    // Counts what is left after type, name and NUL. A record is n + 9 bytes: the name "abc" needs
    // 12, and with 11 left only 3 value bytes remain, so the load stops.
    if (size - pos - 4 - n - 1 < 4) break;
    const int32_t type = static_cast<int32_t>(ReadLE32(image + pos));
    if (!Queue_Add(type, reinterpret_cast<const char*>(name), ReadLE32(nul + 1))) break;
    added = true;
    pos += n + 9;
  }
  MEM_FREE(image);
  // One write leaves the file as rewriting it after every record would.
  if (added) AchievementCache_Write();
}

bool AchievementCache_Add(int32_t type, const char* name, uint32_t value) {
  if (!Queue_Add(type, name, value)) return false;
  AchievementCache_Write();
  return true;
}

void AchievementCache_Remove(AchievementEntry* entry) {
  if (!entry) return;
  if (kept.current == entry) kept.current = nullptr;
  Unlink(entry);
  MEM_FREE(entry);
  AchievementCache_Write();
}

void AchievementCache_Write() {
  const std::string fileName = CacheFileName();
  if (!fileName.empty()) {
    std::string bytes;
    for (const AchievementEntry* e = kept.head; e; e = e->next) {
      WriteLE32(&bytes, static_cast<uint32_t>(e->type));
      bytes.append(e->name);
      bytes.push_back('\0');
      WriteLE32(&bytes, e->value);
    }
    Services_Files()->writeSaveFile(fileName.c_str(), bytes.data(), bytes.size());
  }
  kept.dirty = false;
}

void AchievementCache_Clear() {
  while (kept.head) {
    AchievementEntry* e = kept.head;
    // AchievementCache_Remove would rewrite the file as the queue shrinks and leave it empty;
    // Unlink leaves it as it is.
    Unlink(e);
    MEM_FREE(e);
  }
  const bool available = kept.available;
  kept = Queue{};
  kept.available = available;
}

int AchievementCache_Count() { return kept.count; }
const AchievementEntry* AchievementCache_Head() { return kept.head; }
bool AchievementCache_Dirty() { return kept.dirty; }
void Achievements_SetAvailable(bool available) { kept.available = available; }
bool Achievements_Available() { return kept.available; }
AchievementSendState Achievements_State() { return kept.state; }

// Ignored unless an entry is being sent. It only records the outcome; a later pump acts on it.
void Achievements_SendResult(bool sent) {
  if (kept.state == ACH_SENDING) kept.state = sent ? ACH_SENT : ACH_FAILED;
}

void Achievements_Pump() {
  if (!kept.available || kept.count == 0) return;
  Mutex& lock = QueueLock();
  lock.Lock();
  switch (kept.state) {
    case ACH_IDLE: {
      AchievementEntry* e = kept.head;
      kept.current = e;
      // Set before the send, so an answer arriving during the platform call is not ignored by
      // Achievements_SendResult.
      kept.state = ACH_SENDING;
      if (e->type == 1) {
        Platform_SendAchievement(e->type, e->name, static_cast<int32_t>(e->value));
      } else if (e->type == 2 || e->type == 3) {
        float score;
        // The value holds the float's bits, copied rather than converted: 0x3F800000 becomes 1.0.
        std::memcpy(&score, &e->value, sizeof score);
        Platform_SendScore(e->type, e->name, score);
      } else {
        AchievementCache_Remove(e);
        kept.countdown = ACHIEVEMENT_RETRY_STEPS;
        kept.state = ACH_WAITING;
      }
      break;
    }
    case ACH_SENDING:
      break;
    case ACH_SENT:
      AchievementCache_Remove(kept.current);
      kept.current = nullptr;
      kept.state = ACH_IDLE;
      break;
    case ACH_FAILED:
      kept.countdown = ACHIEVEMENT_RETRY_STEPS;
      kept.state = ACH_WAITING;
      // At the tail the entry lets the others go first before it is tried again.
      if (AchievementEntry* e = kept.current) {
        Unlink(e);
        Link(e);
        AchievementCache_Write();
      }
      kept.current = nullptr;
      break;
    case ACH_WAITING:
      // Counts pump calls, not time: the 600th makes the state idle and the one after it sends.
      // Calls made while the queue is empty or sending is unavailable return earlier and do not
      // count.
      if (--kept.countdown <= 0) kept.state = ACH_IDLE;
      break;
  }
  lock.Unlock();
}

#pragma once
// The achievement queue the achievement and score built-ins fill, kept in
// a cache file in the save area (read and written through the services'
// save-area hook set, IO/IO_ServiceFiles.h) and sent one entry at a time
// through the platform (Platform/Platform_Services.h), once a step.
//
// File: records one after another, no header: type (signed 32-bit, little
// endian), the name and its NUL, the 4 value bytes (little endian).
#include <cstdint>

constexpr int ACHIEVEMENT_QUEUE_LIMIT = 2048;  // an addition is refused once the count exceeds it
constexpr int ACHIEVEMENT_RETRY_STEPS = 600;

enum AchievementSendState { ACH_IDLE = 0, ACH_SENDING = 1, ACH_SENT = 2, ACH_FAILED = 3, ACH_WAITING = 4 };

struct AchievementEntry {
  AchievementEntry* prev;
  AchievementEntry* next;
  int32_t type;   // 1 an achievement (integer value), 2 and 3 scores (float value)
  char* name;     // inside the same block, right behind the fields
  uint32_t value; // the 4 value bytes as the file holds them
};

// The cache file's name: the user prefix and "achievementcache.dat".
// Reads the cache file (bounded: a record cut short ends the load) unless
// the queue already holds entries.
void AchievementCache_Load();
// Queues an entry at the tail and rewrites the file; false when the queue
// is full.
bool AchievementCache_Add(int32_t type, const char* name, uint32_t value);
void AchievementCache_Remove(AchievementEntry* entry);
void AchievementCache_Write();
// Frees every entry (no write) and resets the sender.
void AchievementCache_Clear();
int AchievementCache_Count();
const AchievementEntry* AchievementCache_Head();
bool AchievementCache_Dirty();
void Achievements_SetAvailable(bool available);
bool Achievements_Available();
void Achievements_Pump();
// The platform's answer to the entry being sent.
void Achievements_SendResult(bool sent);
AchievementSendState Achievements_State();

/*
 * Binds user variable ids to slots through an array indexed by id, grown on demand.
 */
#include "Variable/Variable_SlotMap.h"

#include "Platform/MemoryManager.h"
#include "Variable/Variable_Names.h"

void VariableSlotMap::Bind(int32_t slot, int32_t slotCount, int32_t id) {
  int32_t user = id - VARIABLE_USER_BASE;
  if (slot < 0 || slot >= slotCount || id < VARIABLE_USER_BASE) return;
  if (user >= count) {
    // Grows by about half beyond the need: user position 10 gives 16 entries. New entries must be
    // 0, which SlotOf turns into -1.
    int32_t grown = user + 1 + user / 2;
    MEM_SETLENGTH(&slotOfUser, sizeof(int32_t) * static_cast<size_t>(grown));
    count = grown;
  }
  slotOfUser[user] = slot + 1;
}

void VariableSlotMap::Clear() {
  MemoryManager_Free(slotOfUser);
  slotOfUser = nullptr;
  count = 0;
}

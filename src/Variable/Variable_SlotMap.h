// Which fixed slot, if any, a user variable id is bound to: the compiled
// scripts bind globals and instance variables to slots by id.
#pragma once

#include <cstdint>

#include "Variable/Variable_Names.h"

struct VariableSlotMap {
  int32_t* slotOfUser = nullptr;  // per user id: slot + 1, 0 for none
  int32_t count = 0;

  // Binds id to slot; ignored for a slot outside 0 .. slotCount-1 or an id
  // below the user range.
  void Bind(int32_t slot, int32_t slotCount, int32_t id);
  // The slot of id, or -1.
  int32_t SlotOf(int32_t id) const {
    if (id < VARIABLE_USER_BASE || id - VARIABLE_USER_BASE >= count) return -1;
    return slotOfUser[id - VARIABLE_USER_BASE] - 1;
  }
  void Clear();
  bool operator==(const VariableSlotMap&) const = default;
};

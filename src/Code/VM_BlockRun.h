#pragma once
// What the machine's loop needs to run block programs (VM_Block.h; their
// operations are VM_Exec_Blocks.inc, inside the loop): the items written
// back to the machine's stack, the cells of the variables, and stores into
// locals that were not written yet.
#include <cstdint>

#include "Code/Code_Phase_Services.h"
#include "Code/Code_Tree.h"
#include "Code/VM_Block.h"
#include "Code/VM_Call.h"
#include "Code/VM_Internal.h"
#include "Variable/Variable_Arguments.h"

// What a variable without a cell reads as (no real, no array, no store),
// and the generation of the cells (below). Kept for the process: a
// generation, once counted past, must never come again.
struct CodeCellsKept {
  ScriptValue noCell = {{0}, 0, VM_KIND_ABSENT};
  uint64_t generation = 1;
};
extern AreaState<CodeCellsKept, "Code"> Code_CellsKept;
inline constexpr const ScriptValue& VM_NoCell = Code_CellsKept->noCell;

template <class T>
inline T* VM_BlockPart(const VMStep* steps, int32_t offset) {
  return reinterpret_cast<T*>(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(steps)) + offset);
}

// The blocks of a code by offset / 4 (VMDecoded::chains), or null.
inline const int32_t* VM_BlockChains(const VMStep* steps) {
  const VMDecoded* d = VM_DecodedOf(steps);
  return d->chains ? VM_BlockPart<const int32_t>(steps, d->chains) : nullptr;
}

// Writes the exit's items on the machine's stack, bottom first, as the
// instructions would have pushed them: registers, values read in place now
// (locals lv, cells), a built-in's result (moved).
[[gnu::always_inline]] inline uint8_t* VM_BlockItems(const VMStep* steps, const VMBlock* b, const VMBlockExit* e,
                                                     const VMReg* r, uint8_t* top, const ScriptValue* lv,
                                                     ScriptValue* const* cells, ScriptValue* result) {
  if (e->count == 0) return top;
  const VMBlockItem* item = VM_BlockPart<VMBlockItem>(steps, b->items) + e->items;
  if (e->reals) {
    for (uint16_t k = 0; k < e->count; ++k) {
      top -= 16;
      *VM_ValueAt(top) = Value_MakeReal(r[item[k].reg].d);
    }
    return top;
  }
  for (uint16_t k = 0; k < e->count; ++k, ++item) {
    const VMReg& v = r[item->reg];
    switch (item->type) {
      case VT_V:
        top -= 16;
        *VM_ValueAt(top) = Value_MakeReal(v.d);
        break;
      case VT_D: top -= 8, VM_Store<double>(top, v.d); break;
      case VM_ITEM_LOCAL: case VM_ITEM_CELL:
        top -= 16;
        *VM_ValueAt(top) = Value_MakeReal(0);
        Value_Copy(VM_ValueAt(top), item->type == VM_ITEM_LOCAL ? &lv[item->reg] : cells[item->reg]);
        break;
      case VM_ITEM_ARGUMENT:
        top -= 16;
        *VM_ValueAt(top) = Value_MakeReal(0);
        Value_Copy(VM_ValueAt(top), &Script_Arguments[item->reg]);
        break;
      case VM_ITEM_RESULT:
        top -= 16;
        VM_PutValue(top, result);
        break;
      default: top -= 8, VM_Store<int32_t>(top, v.i); break;
    }
  }
  return top;
}

// A local about to be stored into (holding no real): written from now on
// when it was not, else what it held released.
inline void VM_BlockPresent(VMLocals* l, ScriptValue* cell) {
  if (cell->kind == VM_KIND_ABSENT) {
    l->order[cell - l->values] = l->writes++;
    cell->v64 = 0;
    cell->kind = VALUE_UNDEFINED;
  } else {
    FreeValue(cell);
  }
}

// Blocks find their variables' cells anew (VM_BlockCells) only in a new
// generation, or where self or other are not the instances they found the
// cells of self's and other's variables for: the count goes on wherever
// something may run that could make, move or free a variable (any word,
// the message pump, the debugger's hook, the start and end of a run). The
// other steps (a with-block's step to its next instance too), and script
// calls and returns inside the frame, only read and store values of
// variables that exist and locals, so the blocks they lead to keep the
// cells, across calls too, and a with-block's body keeps the cells of the
// globals from one instance to the next. Within a generation no instance
// record is freed, so an instance met again is the same instance. One
// count for all runs of the machine, so that a block may keep its cells
// from one run to the next run of its code within a generation.
inline constexpr const uint64_t& VM_CellGeneration = Code_CellsKept->generation;

// The cells of globals found in this generation by any block.
struct VMCellCache {
  static constexpr uint32_t kSize = 16;
  struct Entry {
    uint64_t generation;
    int32_t target, id;
    ScriptValue* cell;
  };
  Entry entries[kSize] = {};
};

// The cell of variable v for this start of the block; *writable when a
// store may change it (not an argument slot or the count).
[[gnu::always_inline]] inline ScriptValue* VM_BlockCell(VMFrame* f, VMBlockVar& v, ScriptValue* count,
                                                       bool* writable, VMCellCache* cache) {
  *writable = false;
  switch (v.kind) {
    case VMBlockVar::kArgument: return &Script_Arguments[v.argument];
    case VMBlockVar::kArgumentCount: *count = Value_MakeReal(Script_ArgumentCount); return count;
    default: break;
  }
  if (v.target != TARGET_GLOBAL) {
    // Self's and other's variables change with every instance a with-block
    // visits: found straight (where they were last), not through the cache.
    ScriptValue* cell = Code_VariableCellHinted(v.target, v.id, f->self, f->other, &v.hint);
    if (!cell) return &Code_CellsKept.Mut<"Code">().noCell;
    *writable = true;
    return cell;
  }
  VMCellCache::Entry& e = cache->entries[(static_cast<uint32_t>(v.id) * 7u + static_cast<uint32_t>(v.target)) &
                                         (VMCellCache::kSize - 1)];
  ScriptValue* cell;
  if (e.generation == VM_CellGeneration && e.id == v.id && e.target == v.target) {
    cell = e.cell;
  } else {
    cell = Code_VariableCellHinted(v.target, v.id, f->self, f->other, &v.hint);
    e = VMCellCache::Entry{VM_CellGeneration, v.target, v.id, cell};
  }
  if (!cell) return &Code_CellsKept.Mut<"Code">().noCell;
  *writable = true;
  return cell;
}

// The cells of the block's variables for this start (the block's own
// array) and in *writable those a store may change: as it kept them in
// this generation, else found again (and kept when it has no argument
// variable).
[[gnu::always_inline]] inline ScriptValue** VM_BlockCells(VMFrame* f, const VMStep* steps, VMBlock* blk,
                                                         ScriptValue* count, uint64_t* writable,
                                                         VMCellCache* cache) {
  ScriptValue** cells = VM_BlockPart<ScriptValue*>(steps, blk->cells);
  if (blk->cellGeneration == VM_CellGeneration &&
      (!blk->cellsOfInstances || (blk->cellSelf == f->self && blk->cellOther == f->other))) {
    *writable = blk->cellWritable;
    return cells;
  }
  VMBlockVar* v = VM_BlockPart<VMBlockVar>(steps, blk->vars);
  uint64_t w = 0;
  for (int32_t k = 0; k < blk->varCount; ++k) {
    bool one;
    cells[k] = VM_BlockCell(f, v[k], count, &one, cache);
    w |= uint64_t(one) << k;
  }
  *writable = w;
  if (blk->cellsKept) {
    blk->cellGeneration = VM_CellGeneration;
    blk->cellWritable = w;
    blk->cellSelf = f->self;
    blk->cellOther = f->other;
  }
  return cells;
}

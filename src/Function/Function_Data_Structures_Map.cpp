// The map built-ins.
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Data_Structures_Args.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

using namespace dsfn;

CDS_Map* Map(const ScriptValue* args) { return DsMap_GetOrReport(R(args, 0)); }

void SetKeyOrNothing(ScriptValue* result, const ScriptValue* key) {
  if (key) DS_CopyOut(result, key);
}

BUILTIN(F_SecureSaveMissing) { Value_SetReal(result, 0.0); }
BUILTIN(F_SecureLoadMissing) { Value_SetReal(result, -1.0); }

// The secure map routines installed at start-up (wiring, kept).
struct Kept {
  BuiltinRoutine secureSave = F_SecureSaveMissing;
  BuiltinRoutine secureLoad = F_SecureLoadMissing;
};
Kept kept;

// With one argument, a table of that many buckets (truncated); a count below
// 1 gives the default.
BUILTIN(F_DsMapCreate) {
  Value_SetReal(result, argc >= 1 ? DsMap_CreateSized(T(args, 0)) : DsMap_Create());
}

// Destroys the structures marked values name; an emptied slot in range is
// passed over silently.
BUILTIN(F_DsMapDestroy) {
  DsMap_Destroy(R(args, 0));
}

BUILTIN(F_DsMapClear) {
  if (CDS_Map* m = Map(args)) m->Clear();
}

BUILTIN(F_DsMapCopy) {
  CDS_Map* to = DsMap_Get(R(args, 0));
  CDS_Map* from = DsMap_Get(R(args, 1));
  if (!to || !from) {
    DS_ErrorNoStructure();
    return;
  }
  to->Assign(from);
}

BUILTIN(F_DsMapSize) {
  if (CDS_Map* m = Map(args)) Value_SetReal(result, m->Size());
}

BUILTIN(F_DsMapEmpty) {
  if (CDS_Map* m = Map(args)) SetBool(result, m->Empty());
}

// 1 when added, 0 when the key was there (and for an invalid handle).
BUILTIN(F_DsMapAdd) {
  Value_SetReal(result, 0.0);
  if (CDS_Map* m = Map(args)) SetBool(result, m->Add(&args[1], &args[2]));
}

BUILTIN(F_DsMapSet) {
  if (CDS_Map* m = Map(args)) m->Set(&args[1], &args[2]);
}

// The value is the result before the handle is looked at, so an invalid
// handle still gives it.
BUILTIN(F_DsMapSetPre) {
  Value_Copy(result, &args[2]);
  if (CDS_Map* m = Map(args)) m->Set(&args[1], &args[2]);
}

// The previous value, or the value itself when the key was absent.
BUILTIN(F_DsMapSetPost) {
  if (CDS_Map* m = Map(args)) m->Set(&args[1], &args[2], result);
}

// The marked forms: the value must be a plain real naming a live list (or
// map) by its truncated value.
void AddNested(ScriptValue* result, const ScriptValue* args, uint32_t mark, bool replace) {
  // 0 for an invalid map or value as well.
  Value_SetReal(result, DsMap_AddNested(R(args, 0), &args[1], &args[2], mark, replace));
}

BUILTIN(F_DsMapAddList) { AddNested(result, args, DS_MARK_LIST, false); }
BUILTIN(F_DsMapAddMap) { AddNested(result, args, DS_MARK_MAP, false); }
BUILTIN(F_DsMapReplaceList) { AddNested(result, args, DS_MARK_LIST, true); }
// Takes a map handle and stores it marked as a map. (Sharing the list form's
// routine would mark a map handle as a list: destroying the holder would
// then destroy whichever list has that number and never the map.)
BUILTIN(F_DsMapReplaceMap) { AddNested(result, args, DS_MARK_MAP, true); }

// 1 when an existing value was replaced, 0 when the entry was added.
BUILTIN(F_DsMapReplace) {
  Value_SetReal(result, 0.0);
  if (CDS_Map* m = Map(args)) SetBool(result, m->Replace(&args[1], &args[2]));
}

// Structures a marked value names stay alive.
BUILTIN(F_DsMapDelete) {
  if (CDS_Map* m = Map(args)) m->Delete(&args[1]);
}

BUILTIN(F_DsMapExists) {
  if (CDS_Map* m = Map(args)) SetBool(result, m->Exists(&args[1]));
}

BUILTIN(F_DsMapFindValue) {
  CDS_Map* m = Map(args);
  if (!m) return;
  if (const DsMapEntry* e = m->Find(&args[1])) DS_CopyOut(result, &e->value);
}

BUILTIN(F_DsMapFindPrevious) {
  if (CDS_Map* m = Map(args)) SetKeyOrNothing(result, m->FindPrevious(&args[1]));
}

BUILTIN(F_DsMapFindNext) {
  if (CDS_Map* m = Map(args)) SetKeyOrNothing(result, m->FindNext(&args[1]));
}

BUILTIN(F_DsMapFindFirst) {
  if (CDS_Map* m = Map(args)) SetKeyOrNothing(result, m->FindFirst());
}

BUILTIN(F_DsMapFindLast) {
  if (CDS_Map* m = Map(args)) SetKeyOrNothing(result, m->FindLast());
}

BUILTIN(F_DsMapWrite) {
  if (CDS_Map* m = Map(args)) SetText(result, m->WriteText());
}

// The handle is rounded from the first argument's payload; its checked
// integer only gives the type message. The legacy flag has no effect.
BUILTIN(F_DsMapRead) {
  ReadArgs r = GetReadArgs(argc, args);
  CDS_Map* m = Map(args);
  if (m && r.ok) m->ReadText(r.text);
}

BUILTIN(F_DsMapSecureSave) {
  kept.secureSave(result, nullptr, nullptr, argc, args);
}

BUILTIN(F_DsMapSecureLoad) {
  kept.secureLoad(result, nullptr, nullptr, argc, args);
}

}  // namespace

void Function_Data_Structures_SetSecureMapRoutines(BuiltinRoutine save, BuiltinRoutine load) {
  kept.secureSave = save ? save : F_SecureSaveMissing;
  kept.secureLoad = load ? load : F_SecureLoadMissing;
}

void Function_Data_Structures_Map_Register() {
  static const BuiltinEntry entries[] = {
      BuiltinCountBy({"ds_map_create", F_DsMapCreate, 0, 0, 1}, BUILTIN_COUNT_ROUTINE),
      {"ds_map_destroy", F_DsMapDestroy, 1},
      {"ds_map_clear", F_DsMapClear, 1},
      {"ds_map_copy", F_DsMapCopy, 2},
      {"ds_map_size", F_DsMapSize, 1},
      {"ds_map_empty", F_DsMapEmpty, 1},
      {"ds_map_add", F_DsMapAdd, 3},
      {"ds_map_set", F_DsMapSet, 3},
      {"ds_map_set_pre", F_DsMapSetPre, 3},
      {"ds_map_set_post", F_DsMapSetPost, 3},
      {"ds_map_add_list", F_DsMapAddList, 3},
      {"ds_map_add_map", F_DsMapAddMap, 3},
      {"ds_map_replace", F_DsMapReplace, 3},
      {"ds_map_replace_list", F_DsMapReplaceList, 3},
      {"ds_map_replace_map", F_DsMapReplaceMap, 3},
      {"ds_map_delete", F_DsMapDelete, 2},
      {"ds_map_exists", F_DsMapExists, 2},
      {"ds_map_find_value", F_DsMapFindValue, 2},
      {"ds_map_find_previous", F_DsMapFindPrevious, 2},
      {"ds_map_find_next", F_DsMapFindNext, 2},
      {"ds_map_find_first", F_DsMapFindFirst, 1},
      {"ds_map_find_last", F_DsMapFindLast, 1},
      {"ds_map_write", F_DsMapWrite, 1},
      {"ds_map_read", F_DsMapRead, 2, 2, 3},  // the legacy flag is optional
      {"ds_map_secure_save", F_DsMapSecureSave, 2},
      {"ds_map_secure_load", F_DsMapSecureLoad, 1},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

// The list built-ins. Positions are rounded like handles.
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Data_Structures_Args.h"
#include "Support/Support_Data_Structures_List.h"

namespace {

using namespace dsfn;

CDS_List* List(const ScriptValue* args) { return DsList_GetOrReport(R(args, 0)); }

BUILTIN(F_DsListCreate) { Value_SetReal(result, DsList_Create()); }

// Destroys the structures marked entries name; an emptied slot in range is
// passed over silently.
BUILTIN(F_DsListDestroy) {
  DsList_Destroy(R(args, 0));
}

BUILTIN(F_DsListClear) {
  if (CDS_List* l = List(args)) l->Clear();
}

// Shallow: marks are copied, so both lists then name the same structures.
BUILTIN(F_DsListCopy) {
  CDS_List* to = DsList_Get(R(args, 0));
  CDS_List* from = DsList_Get(R(args, 1));
  if (!to || !from) {
    DS_ErrorNoStructure();
    return;
  }
  to->Assign(from);
}

BUILTIN(F_DsListSize) {
  if (CDS_List* l = List(args)) Value_SetReal(result, l->Size());
}

BUILTIN(F_DsListEmpty) {
  if (CDS_List* l = List(args)) SetBool(result, l->Empty());
}

// Appends in argument order; without a value the data-structure error is
// reported.
BUILTIN(F_DsListAdd) {
  if (argc < 2) {
    DS_ErrorNoStructure();
    return;
  }
  CDS_List* l = List(args);
  if (!l) return;
  for (int i = 1; i < argc; ++i) l->Add(&args[i]);
}

BUILTIN(F_DsListInsert) {
  if (CDS_List* l = List(args)) l->Insert(R(args, 1), &args[2]);
}

BUILTIN(F_DsListReplace) {
  if (CDS_List* l = List(args)) l->Replace(R(args, 1), &args[2]);
}

BUILTIN(F_DsListDelete) {
  if (CDS_List* l = List(args)) l->Delete(R(args, 1));
}

// The handle is truncated here (0.7 is list 0), unlike the other list
// built-ins.
BUILTIN(F_DsListFindIndex) {
  if (CDS_List* l = DsList_GetOrReport(T(args, 0))) Value_SetReal(result, l->FindIndex(&args[1]));
}

BUILTIN(F_DsListFindValue) {
  CDS_List* l = List(args);
  if (!l) return;
  if (const ScriptValue* v = l->Get(R(args, 1))) DS_CopyOut(result, v);
}

BUILTIN(F_DsListMarkAsList) {
  if (CDS_List* l = List(args)) l->Mark(R(args, 1), DS_MARK_LIST, result);
}

BUILTIN(F_DsListMarkAsMap) {
  if (CDS_List* l = List(args)) l->Mark(R(args, 1), DS_MARK_MAP, result);
}

// Ascending when the second argument's payload, as a real, is at least 0.5
// (a NaN sorts descending).
BUILTIN(F_DsListSort) {
  if (CDS_List* l = List(args)) l->Sort(args[1].real >= 0.5);
}

BUILTIN(F_DsListShuffle) {
  if (CDS_List* l = List(args)) l->Shuffle();
}

BUILTIN(F_DsListWrite) {
  if (CDS_List* l = List(args)) SetText(result, l->WriteText());
}

// A good text first clears the list, destroying the structures its marked
// entries name; a refused one changes nothing.
BUILTIN(F_DsListRead) {
  ReadArgs r = GetReadArgs(argc, args);
  CDS_List* l = DsList_GetOrReport(r.handle);
  if (l && r.ok) l->ReadText(r.text, r.legacy);
}

BUILTIN(F_DsListSet) {
  if (CDS_List* l = List(args)) l->Set(R(args, 1), &args[2]);
}

// The position's previous value; undefined for a negative position.
BUILTIN(F_DsListSetPost) {
  if (CDS_List* l = List(args)) l->Set(R(args, 1), &args[2], result);
}

BUILTIN(F_DsListSetPre) {
  CDS_List* l = List(args);
  if (!l) return;
  Value_Copy(result, &args[2]);
  l->Set(R(args, 1), &args[2]);
}

}  // namespace

void Function_Data_Structures_List_Register() {
  static const BuiltinEntry entries[] = {
      {"ds_list_create", F_DsListCreate, 0},
      {"ds_list_destroy", F_DsListDestroy, 1},
      {"ds_list_clear", F_DsListClear, 1},
      {"ds_list_copy", F_DsListCopy, 2},
      {"ds_list_size", F_DsListSize, 1},
      {"ds_list_empty", F_DsListEmpty, 1},
      {"ds_list_add", F_DsListAdd, -1},
      {"ds_list_insert", F_DsListInsert, 3},
      {"ds_list_replace", F_DsListReplace, 3},
      {"ds_list_delete", F_DsListDelete, 2},
      {"ds_list_find_index", F_DsListFindIndex, 2},
      {"ds_list_find_value", F_DsListFindValue, 2},
      {"ds_list_mark_as_list", F_DsListMarkAsList, 2},
      {"ds_list_mark_as_map", F_DsListMarkAsMap, 2},
      {"ds_list_sort", F_DsListSort, 2},
      {"ds_list_shuffle", F_DsListShuffle, 1},
      {"ds_list_write", F_DsListWrite, 1},
      {"ds_list_read", F_DsListRead, 2, 2, 3},  // the legacy flag is optional
      {"ds_list_set", F_DsListSet, 3},
      {"ds_list_set_post", F_DsListSetPost, 3},
      {"ds_list_set_pre", F_DsListSetPre, 3},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

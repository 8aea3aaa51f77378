#pragma once
// The instance target services of compiled code: reading and writing the
// variables of the instances a target denotes, and the collector behind
// the with-blocks. The target services themselves are declared in
// Variable/Variable_Target.h.
#include <cstdint>

#include "Value/Value_Main.h"
#include "Variable/Variable_Target.h"

struct CObjInstance;

// Installs the collector of live instances behind WithIterator_Begin and
// the instance services of the script compiler's interpreter; and takes
// them out again.
void Object_InstallTargetServices();
void Object_RemoveTargetServices();
// The one instance a read of the target takes (null when none).
CObjInstance* Target_FindForRead(int32_t target, bool reactivated);

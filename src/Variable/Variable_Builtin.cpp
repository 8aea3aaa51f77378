/*
 * Defines the record that the header's inline readers and writers share.
 */
#include "Variable/Variable_Builtin.h"

AreaState<VariableNumbers, "Variable"> Variable_Numbers;

#pragma once
// Binding the game's compiled code to the loaded data file.
#include "Platform/Platform_AreaState.h"
#include "Run/Run_GameLink.h"

// Binds after the chunks are loaded: every code unit of the data file gets
// the compiled function of its name ("cvx_" + the entry's name), every name
// record of the link's table its function index, script index or variable
// id, and the data file's slot names are compared with the code's. Each
// name that cannot be bound is reported on the debug console: a code unit
// without source and without a compiled function, a compiled function that
// no code unit of the data names or that is entered twice, an unknown
// function, script or built-in
// variable, and a slot whose name or count differs. Returns the number of
// problems; 0 means everything is bound. link may be null (the bare runner).
int Link_Bind(const GameLink* link);

// The slot counts of the bound link (0 for the bare runner).
// Kept until the next bind sets them.
struct RunLinkCounts {
  int32_t globalSlots = 0;
  int32_t instanceSlots = 0;
  bool operator==(const RunLinkCounts&) const = default;
};
extern AreaState<RunLinkCounts, "Run"> Run_LinkCounts;
inline constexpr const int32_t& Link_GlobalSlotCount = Run_LinkCounts->globalSlots;
inline constexpr const int32_t& Link_InstanceSlotCount = Run_LinkCounts->instanceSlots;

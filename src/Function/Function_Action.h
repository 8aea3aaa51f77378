#pragma once
// The action built-ins: action_if_variable, action_move_to, action_effect,
// action_highscore_clear, action_if_question, action_message,
// action_show_info and action_show_video. (action_kill_object and
// action_inherited are the instance family's.)
void Function_Action_Register();

#include "Platform/Platform_AreaState.h"

struct FunctionAction {
  // Set while the action that runs is relative: positions it is given are
  // then taken from the calling instance's position.
  bool relative = false;
  bool operator==(const FunctionAction&) const = default;
};
extern AreaState<FunctionAction, "Function"> Function_Action;
inline constexpr const bool& Action_Relative = Function_Action->relative;
inline void Action_SetRelative(bool relative) { Function_Action.Mut<"Function">().relative = relative; }

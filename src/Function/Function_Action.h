#pragma once
// The action built-ins: action_if_variable, action_move_to, action_effect,
// action_highscore_clear, action_if_question, action_message,
// action_show_info and action_show_video. (action_kill_object and
// action_inherited are the instance family's.)
void Function_Action_Register();

// Set while the action that runs is relative: positions it is given are
// then taken from the calling instance's position. Written only through
// Action_SetRelative.
extern bool Action_Relative;
inline void Action_SetRelative(bool relative) { Action_Relative = relative; }

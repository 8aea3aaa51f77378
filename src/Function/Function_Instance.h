#pragma once
// The instance built-ins: making, destroying, counting, finding and
// (de)activating instances, instance_copy, and the action built-ins
// action_kill_object and action_inherited.
void Function_Instance_Register();

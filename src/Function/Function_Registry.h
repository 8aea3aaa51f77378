#pragma once
// The registry built-ins: named values kept in memory for the life of the
// process (a game restart inside the process keeps them). The forms with a
// key path (_ext) and the root setting do nothing.
void Function_Registry_Register();

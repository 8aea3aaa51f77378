#pragma once
// The highscore built-ins over the table of IO/IO_Highscore.h; loads the
// table when registered. The window and its styling are accepted without
// effect.
void Function_Highscore_Register();

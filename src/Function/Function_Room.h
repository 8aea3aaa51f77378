#pragma once
// The room and game built-ins: room_goto, game_end and game_restart.
void Function_Room_Register();

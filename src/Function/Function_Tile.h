#pragma once
// The tile built-ins: the live tiles of the running room by id, their
// fields, adding and deleting them, and whole layers (the tiles of one
// depth).
void Function_Tile_Register();

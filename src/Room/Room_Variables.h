#pragma once
// Built-in arrays of the running room's background layers and views
// (index 0..7; another index addresses entry 0).
void Room_Variables_Register();

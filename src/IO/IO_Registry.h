#pragma once
// The registry: named values kept in memory for the life of the process (a
// game restart inside the process keeps them), in the order first written;
// names compare without regard to case.

// Sets the value of a name, adding the name when it is new.
void IO_Registry_Write(const char* name, const char* value);
// The value of a name, or null when the name was never written.
const char* IO_Registry_Find(const char* name);
bool IO_Registry_Exists(const char* name);

/*
 * Reads at most 255 characters of one line; an unreadable file leaves the buffer empty and so
 * gives the fallback text.
 */
#include "Platform/Platform_MachineId.h"

#include <cstdio>
#include <cstring>

#include "Base/Base_String.h"

void Platform_GetMachineId(char** out) {
  char line[256] = {0};
  FILE* f = std::fopen("/etc/machine-id", "r");
  if (f) {
    if (!std::fgets(line, sizeof line, f)) line[0] = '\0';
    std::fclose(f);
  }
  line[std::strcspn(line, "\r\n")] = '\0';
  *out = String_Duplicate(line[0] ? line : "NOT SUPPORTED");
}

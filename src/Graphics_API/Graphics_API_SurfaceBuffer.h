#pragma once
// Installs surface read-back into the buffer area (start-up calls it).
void Surface_InstallBufferAccess();

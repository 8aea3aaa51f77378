/*
 * Chains the window's teardown and the reset of the service settings.
 */
#include "Platform/Platform_Reset.h"

#include "Platform/Platform_Services.h"
#include "Platform/Platform_Window.h"

void Platform_Reset() {
  Window_Destroy();
  Platform_Services_Reset();
}

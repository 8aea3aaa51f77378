/*
 * Paints the frame by clearing it to the running room's colour, forced opaque by 0xFF000000.
 */
#include "Graphics/Graphics_Room.h"

#include "Graphics_API/Graphics_API_Device.h"
#include "Room/Room_Main.h"

bool DrawFlag = true;

void Draw_Room() {
  if (!Graphics_DeviceExists || !Run_Room) return;
  if (Run_Room->m_showColour) Graphics_Clear(Run_Room->m_colour | 0xFF000000u, 1.0f, 0, 7);
}

void Room_Scroll() {}

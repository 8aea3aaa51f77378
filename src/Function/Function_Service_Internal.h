#pragma once
// The parts of the service family, registered by Vexa_Functions_Register.
#include "Function/Function_Service.h"

void Function_Service_RegisterInput();
void Function_Service_RegisterText();
void Function_Service_RegisterUrl();
void Function_Service_RegisterStubs();

// The rectangle where the application surface is drawn (window pixels).
void Services_AppSurfaceRect(int* left, int* top, int* right, int* bottom);
// The four orientations options.ini allows (landscape, landscape flipped,
// portrait, portrait flipped).
void Services_AllowedOrientations(bool out[4]);

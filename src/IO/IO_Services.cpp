// System services and the highscore table: empty until they are built.
#include "IO/IO_Services.h"

void Services_Step() {}
void Services_RunScriptCallbacks() {}
void Services_PushNotifications() {}
void Services_Shutdown() {}

void Highscore_Clear() {}
void Highscore_Load() {}
void Highscore_Save() {}

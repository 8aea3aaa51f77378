// The highscore table: empty until it is built.
#include "IO/IO_Highscore.h"

void Highscore_Clear() {}
void Highscore_Load() {}
void Highscore_Save() {}

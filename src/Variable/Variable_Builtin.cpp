#include "Variable/Variable_Builtin.h"

double Run_Score = 0;
int32_t IAP_DataIndex = -1;
double DebugOverlay_Fps = 0;

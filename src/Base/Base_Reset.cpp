/*
 * Overwrites the base services' global state with its start-up values.
 */
#include "Base/Base_Reset.h"

#include "Base/Base_Profile.h"
#include "Base/Base_Random.h"
#include "Base/IniFile.h"

void Base_Reset() {
  VX_OWN(Base_Profile) = {};
  Random_Seed(0);
  IniFile_UsePlainFiles();
}

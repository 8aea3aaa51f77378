#pragma once
// The header and options chunks as the program loads them: the values read
// (Data_Header.h), the options handed on to the variable lists and the
// game's constants.
#include <cstdint>

#include "Data/Data_Header.h"

bool Options_Load(const uint8_t* body, uint32_t size);
void Header_Reset();

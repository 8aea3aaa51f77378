#pragma once
// json_encode and json_decode, over the JSON codec of the data structures
// (Support_Json.h).
#include "Support/Support_Json.h"

void Function_Json_Register();

#pragma once
// Names of events for people: the long names of error reports ("Keyboard
// Event for <Enter> Key") and the short names code units are named after
// ("Object.%s.%s.%d"). Each call returns a buffer of its own kind that the
// next call of that kind overwrites.
#include <cstdint>

const char* Key_Name(int32_t code);
const char* MouseEvent_Name(int32_t number);
const char* OtherEvent_Name(int32_t number);  // numbers below 60
const char* AsyncEvent_Name(int32_t number);  // numbers 60 and up
const char* StepKind_Prefix(int32_t number);  // "Begin", "End" or ""
const char* Event_LongName(int32_t type, int32_t number);
const char* Event_ShortName(int32_t type, int32_t number);

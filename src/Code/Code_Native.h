#pragma once
// The signatures of the game's compiled functions: an event (self, other)
// and a script (self, other, result, arguments). Code records hold them;
// the link record (Run_GameLink.h) binds them by name.

struct CObjInstance;
struct ScriptValue;

using EventFunction = void (*)(CObjInstance** self, CObjInstance** other);
using ScriptFunction = ScriptValue* (*)(CObjInstance** self, CObjInstance** other, ScriptValue* res, int argc,
                                        ScriptValue** args);

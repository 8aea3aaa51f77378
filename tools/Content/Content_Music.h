#pragma once
// Reading sound voices and the music description: instruments, patterns of
// notes written as text, and tracks that string patterns together.
#include <json-c/json.h>

#include <string>

#include "Content/Content_Sound.h"

namespace content {

// A voice from its description; unset fields keep base's values.
bool Voice_Read(json_object* v, const Voice& base, Voice* out, std::string* error);

// The frequency of a note name such as "A4", "C#3" or "Bb2"; 0 when it is none.
double Note_Frequency(const std::string& name);

// The music: the tracks' patterns turned into voices.
bool Music_Read(json_object* root, Music* out, std::string* error);

}  // namespace content

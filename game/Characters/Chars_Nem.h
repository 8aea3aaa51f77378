#pragma once
// The first character's controller: the tests its key operation and
// motion event share (the motion-number fields are the game's rigs').
#include <initializer_list>

#include "Characters/Chars_Common.h"
#include "Files/Files_GameRigs.h"

namespace chars {

// The motion value matches one of the rig's motion fields (a switch case).
bool Is(const ScriptValue& mot, CObjInstance* rig, std::initializer_list<int32_t> motions);
// left or right is in any state but up.
bool MoveKey(CObjInstance* ctrl);
// The rig has just entered key k: KeyNum equals k and KeyFrame is at least 1.
bool KeyTrigger(CObjInstance* rig, double key);

// The movement steps both characters share. The brake keeps a quarter of a
// real xspeed; steering by left (first) or right sets Frip and xspeed to the
// speed, else brakes; a jump on up pushed, in the air only below two jumps,
// lifts the rig a pixel and sets yspeed.
void Brake(CObjInstance* rig);
void Steer(CObjInstance* rig, CObjInstance* ctrl, double speed);
void Jump(CObjInstance* rig, CObjInstance* ctrl, double yspeed);

}  // namespace chars

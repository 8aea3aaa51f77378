#pragma once
// The skeleton built-ins: the calling instance's skeleton animations, skins,
// attachments and bones, the names of a skeleton sprite, skeleton drawing.
void Function_Skeleton_Register();

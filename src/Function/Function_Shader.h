#pragma once
// The shader built-ins: setting and resetting the game's shaders, their
// samplers and float uniforms, texture stages and the corner-id switch.
void Function_Shader_Register();

#pragma once
// The array built-ins: array_length_1d, array_length_2d, array_height_2d.
void Function_Array_Register();

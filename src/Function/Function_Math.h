#pragma once
// The math built-ins: rounding, limits, trigonometry, plane geometry in
// single precision, random numbers and the comparison epsilon.
void Function_Math_Register();

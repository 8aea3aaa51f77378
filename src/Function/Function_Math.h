#pragma once
// The math built-ins: rounding, limits, trigonometry, plane geometry in
// single precision, random numbers and the comparison epsilon.
void Function_Math_Register();
// The rest of the everyday math, random, average and text built-ins.
void Function_MathMore_Register();

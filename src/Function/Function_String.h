#pragma once
// The string built-ins and the conversions between numbers and text. Text
// positions count UTF-8 characters from 1.
void Function_String_Register();

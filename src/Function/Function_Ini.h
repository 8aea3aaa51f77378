#pragma once
// The ini built-ins over the open ini file of IO/IO_Ini.
void Function_Ini_Register();

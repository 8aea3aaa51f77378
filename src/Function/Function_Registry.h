#pragma once
// The registry built-ins over IO/IO_Registry. The forms with a key path
// (_ext) and the root setting do nothing.
void Function_Registry_Register();

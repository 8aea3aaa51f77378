#pragma once
// The buffer built-ins: creating, reading, writing, saving, loading, hashing
// and converting binary buffers, and the asynchronous save and load groups.
// Registers every name with its argument count.
void Function_Buffer_Register();
// The built-ins that reach the graphics device layer (surfaces and vertex
// buffers); called by Function_Buffer_Register.
void Function_Buffer_RegisterDevice();

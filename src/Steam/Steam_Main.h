#pragma once
// The Steam calls of the step and shutdown; empty until Steam is built.
void Steam_Tick();  // after the network poll
void Steam_Shutdown();

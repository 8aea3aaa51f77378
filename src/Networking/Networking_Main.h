#pragma once
// The networking calls of the step and shutdown; empty until networking is
// built.
void Network_Poll();  // after the begin-step pass
void Network_FreeAll();

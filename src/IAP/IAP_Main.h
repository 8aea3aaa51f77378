#pragma once
// The purchase interface's call in the asynchronous pass; empty until it is
// built.
void IAP_ProcessEvents();

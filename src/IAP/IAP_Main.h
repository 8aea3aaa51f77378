#pragma once
// The in-app purchase interface: products and purchases sold through a
// platform store, a store state deciding whether a request runs now, waits
// or is dropped, and the store's answers delivered as asynchronous event 66
// (the map read through iap_data).
//
// No store is available on this platform: activation answers at once with
// a failure, and every later request is dropped.
#include <cstdint>

// Registers the "iap_" built-ins (and makes the event queue's lock).
void Function_IAP_Register();

// The first action of each step's asynchronous pass: handles every event
// the store posted, raising event 66 for each.
void IAP_ProcessEvents();

// Raises "other" event n in every instance that has it (the frame loop's
// event dispatch). Null: events are handled but raised nowhere.
void IAP_SetEventDispatcher(void (*dispatch)(int event));

// Posts the store's answer to an activation (0 success, else failure).
// Safe from any thread.
void IAP_PostActivationResult(int32_t status);

// The store state: -2 not activated, -1 unavailable, 0 activating, 1 ready,
// 2 busy, 3 restoring.
int32_t IAP_StoreState();

// Tests: forget products, purchases, queues and the state.
void IAP_ResetForTests();

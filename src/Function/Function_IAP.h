#pragma once
// Registers the "iap_" built-ins (and makes the event queue's lock).
void Function_IAP_Register();

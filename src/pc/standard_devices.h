#pragma once
// The devices a program of this system may run on, offered to PickDevice in
// the order of preference.

void OfferStandardDevices();

// The line shown after "Wrong video mode" when no device could show the PC.
const char* NoDeviceMessage();

#pragma once
// The PC keyboard behind the window device: what the keyboard BIOS of a US
// PC gives for each key, by the key's PC scan code and the shift state.

#include <cstdint>

// The BIOS word (scan code high, character low) for a key press, or 0 when
// the BIOS buffers nothing for it. ctrl, alt and shift as held; caps as locked.
uint16_t BiosWordForKey(uint8_t scan, bool shift, bool ctrl, bool alt, bool caps);

#include "pc/machine/printable_name.h"

#include <cstdint>

std::string PrintableName(const std::string& name)
{
    std::string out;
    size_t i = 0;
    while (i < name.size()) {
        uint8_t b = static_cast<uint8_t>(name[i]);
        size_t n = b < 0x80             ? 1
                   : (b & 0xE0) == 0xC0 ? 2
                   : (b & 0xF0) == 0xE0 ? 3
                   : (b & 0xF8) == 0xF0 ? 4
                                        : 0;
        bool whole = n != 0 && i + n <= name.size();
        char32_t ch = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (size_t k = 1; whole && k < n; ++k) {
            uint8_t c = static_cast<uint8_t>(name[i + k]);
            whole = (c & 0xC0) == 0x80;
            ch = ch << 6 | (c & 0x3F);
        }
        if (!whole || ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) {
            out += '?';
            i += whole ? n : 1;
        } else {
            out.append(name, i, n);
            i += n;
        }
    }
    return out;
}

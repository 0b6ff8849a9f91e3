#include "pc/png_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc32(body.data(), body.size()));
}

// Deflate's bit stream: values go in from the least significant bit, Huffman codes from their
// most significant one.
struct BitStreamRec {
    std::vector<uint8_t>* Out;
    uint32_t Bits;
    int Count;
};

void PutBits(BitStreamRec* s, uint32_t value, int n)
{
    s->Bits |= value << s->Count;
    s->Count += n;
    while (s->Count >= 8) {
        s->Out->push_back(static_cast<uint8_t>(s->Bits));
        s->Bits >>= 8;
        s->Count -= 8;
    }
}

void PutCode(BitStreamRec* s, uint32_t code, int n)
{
    uint32_t reversed = 0;
    for (int i = 0; i < n; ++i)
        reversed |= ((code >> i) & 1) << (n - 1 - i);
    PutBits(s, reversed, n);
}

// A literal or length symbol in the fixed Huffman code.
void PutSymbol(BitStreamRec* s, int sym)
{
    if (sym < 144)
        PutCode(s, static_cast<uint32_t>(0x30 + sym), 8);
    else if (sym < 256)
        PutCode(s, static_cast<uint32_t>(0x190 + sym - 144), 9);
    else if (sym < 280)
        PutCode(s, static_cast<uint32_t>(sym - 256), 7);
    else
        PutCode(s, static_cast<uint32_t>(0xC0 + sym - 280), 8);
}

const int LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int DistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                              33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void PutMatch(BitStreamRec* s, int length, int distance)
{
    int l = 28;
    while (LengthBase[l] > length)
        --l;
    PutSymbol(s, 257 + l);
    PutBits(s, static_cast<uint32_t>(length - LengthBase[l]), LengthExtra[l]);
    int d = 29;
    while (DistanceBase[d] > distance)
        --d;
    PutCode(s, static_cast<uint32_t>(d), 5);
    PutBits(s, static_cast<uint32_t>(distance - DistanceBase[d]), DistanceExtra[d]);
}

// One block in deflate's fixed Huffman code, with the longest earlier match of each place found
// through chains of three-byte hashes: a text screen shrinks to a few per cent.
void Deflate(const std::vector<uint8_t>& data, std::vector<uint8_t>* out)
{
    constexpr int Window = 32768, MaxMatch = 258, MaxChain = 64;
    constexpr size_t HashSize = 1 << 15;
    std::vector<int> head(HashSize, -1), prev(data.size(), -1);
    auto hashAt = [&](size_t i) {
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (HashSize - 1);
    };
    BitStreamRec s = {out, 0, 0};
    PutBits(&s, 1, 1); // the last block
    PutBits(&s, 1, 2); // fixed Huffman code
    size_t n = data.size();
    for (size_t i = 0; i < n;) {
        int bestLen = 0, bestDist = 0;
        if (i + 2 < n) {
            size_t h = hashAt(i);
            int chain = 0;
            int here = static_cast<int>(i);
            for (int j = head[h]; j >= 0 && here - j <= Window && chain < MaxChain;
                 j = prev[static_cast<size_t>(j)]) {
                ++chain;
                int len = 0;
                size_t limit = std::min<size_t>(MaxMatch, n - i);
                while (static_cast<size_t>(len) < limit &&
                       data[static_cast<size_t>(j + len)] == data[i + static_cast<size_t>(len)])
                    ++len;
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = here - j;
                    if (static_cast<size_t>(len) == limit)
                        break;
                }
            }
        }
        size_t take = bestLen >= 3 ? static_cast<size_t>(bestLen) : 1;
        if (bestLen >= 3)
            PutMatch(&s, bestLen, bestDist);
        else
            PutSymbol(&s, data[i]);
        for (size_t k = 0; k < take; ++k, ++i)
            if (i + 2 < n) {
                size_t h = hashAt(i);
                prev[i] = head[h];
                head[h] = static_cast<int>(i);
            }
    }
    PutSymbol(&s, 256);
    if (s.Count > 0)
        out->push_back(static_cast<uint8_t>(s.Bits));
}

} // namespace

bool WritePng(const char* path, const uint32_t* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + width * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    Deflate(raw, &z);
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, b << 16 | a);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

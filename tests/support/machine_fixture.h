#pragma once
// Test support: a fresh virtual PC on the headless device for every test.

#include <cstdint>
#include <string>

// Built with AddressSanitizer (gcc says so with a macro, clang through __has_feature).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderSanitizer = true;
#else
constexpr bool UnderSanitizer = false;
#endif
#else
constexpr bool UnderSanitizer = false;
#endif

// A small heap, so that tests reach its limits quickly.
constexpr int64_t TestHeapBudget = 256 * 1024;

// Headless device in the given mode and rows, a fresh heap of the budget.
void ResetMachine(uint8_t mode = 3, uint8_t rows = 25, int64_t heapBudget = TestHeapBudget);

// The characters of a screen row (1-based), as text.
std::string ScreenRowText(int row);

// A fresh empty directory under the test's temporary directory; the test's
// current directory is not changed.
std::string MakeTempDir(const std::string& label);

// Writes bytes to a file; false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

// The libFuzzer entry point of one fuzz target; the build names the target in ScrivelFuzzTarget.
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ScrivelFuzzTarget(data, size);
}

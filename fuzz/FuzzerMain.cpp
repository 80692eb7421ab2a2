// libFuzzer's entry for one target, chosen at build time.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvel_fuzz::CORVEL_FUZZ_ENTRY (data, size);
}

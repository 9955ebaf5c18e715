// libFuzzer entry point for the LightWave scene reader: any bytes load
// without a crash, and a refusal says why.
#include "formats/LWSLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvo::LWSLoader loader;
    bool loaded = loader.loadFromMemory(data, size, "fuzz.lws");
    if (!loaded && loader.error().empty())
        std::abort();
    // Every recorded envelope can be evaluated.
    for (const orvo::LwsItem& item : loader.items())
        for (const auto& channel : item.channels)
            if (channel)
                (void)channel->evaluate(1.0f);
    return 0;
}

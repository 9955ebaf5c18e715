// libFuzzer entry points for the image decoders: PNG, JPEG and DDS. One
// file builds three targets; ORVO_FUZZ_FORMAT picks the decoder.
#include "formats/DDSLoader.h"
#include "loaders/JPEGLoader.h"
#include "loaders/PNGLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
#if ORVO_FUZZ_FORMAT == 1
    corvane::DecodedImage image;
    corvane::decodePNG(data, size, image, &error);
#elif ORVO_FUZZ_FORMAT == 2
    corvane::DecodedImage image;
    corvane::decodeJPEG(data, size, image, &error);
#else
    orvo::DDSImage image;
    orvo::parseDDS(data, size, image, &error);
#endif
    return 0;
}

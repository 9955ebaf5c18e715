/*
 * Decides whether a file name's extension appears in the colon-separated list given at
 * construction.
 */
#include "loaders/Loader.h"

namespace corvane {

bool Loader::accepts(const std::string& fileName) const
{
    // Only the last dot counts: "a.tar.gz" is compared as "gz".
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = fileName.substr(dot + 1);
    size_t start = 0;
    for (;;) {
        // Walks the list one segment at a time. With "png:PNG" and "x.PNG", the segment "png"
        // fails, then "PNG" matches.
        size_t colon = extensions_.find(':', start);
        size_t end = colon == std::string::npos ? extensions_.size() : colon;
        if (extensions_.compare(start, end - start, extension) == 0 && end - start == extension.size())
            return true;
        if (colon == std::string::npos)
            return false;
        start = colon + 1;
    }
}

} // namespace corvane

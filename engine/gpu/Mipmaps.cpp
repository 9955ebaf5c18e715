/*
 * Wraps every mipmap generation in a LeakCheckPause that spans the GL call.
 */
#include "gpu/Mipmaps.h"

#include "core/LeakCheckPause.h"

namespace corvane {

void generateBoundMipmaps(GLenum target)
{
    LeakCheckPause pause;
    glGenerateMipmap(target);
}

} // namespace corvane

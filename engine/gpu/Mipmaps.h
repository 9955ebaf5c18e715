#pragma once

#include <GL/glew.h>

namespace corvane {

// glGenerateMipmap on the texture bound to target on the active unit: every
// mipmap generation goes through here. Mesa keeps a little of the first one
// in a context until the process ends, where no suppression can name it; a
// sanitized build's leak check passes over it.
void generateBoundMipmaps(GLenum target);

} // namespace corvane

#include "gpu/GL11.h"

namespace corvane {

GL11Functions gl11;

} // namespace corvane

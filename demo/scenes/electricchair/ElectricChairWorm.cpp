#include "scenes/electricchair/ElectricChairWorm.h"

#include "renderer/Uniforms.h"
#include "scenes/electricchair/Cues.h"

namespace orvo::electricchair {

using namespace corvane;

void ElectricChairWorm::update(float beat)
{
    if (beat < firstKeyTime_ || beat > lastKeyTime_) {
        setVisible(false);
        return;
    }
    setVisible(true);
    worm_->update(kWormLength, beat);
}

void ElectricChairWorm::draw(Device& device, float)
{
    setUniform4f(device.program().get(), "Bulge", 0.0f, 0.0f, 0.0f, 0.0f);
    worm_->drawCurrentMesh(device);
}

} // namespace orvo::electricchair

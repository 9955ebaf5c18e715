// Sprites that step through a sheet of frames. "AnimationParams" =
// (frame width, frame height, columns, rows) of the sheet in texture units;
// a sprite moves through the frames as its life runs out from 1 to 0,
// each sprite (primitive) starting at its own frame.
uniform vec4 AnimationParams;

// Texture coordinates of the corner (0..1 across the frame) of the frame
// the sprite shows.
vec2 sheetCoord(vec2 corner, float life)
{
    vec2 grid = max(floor(AnimationParams.zw), vec2(1.0));
    float frames = grid.x * grid.y;
    float frame = mod(floor(clamp(1.0 - life, 0.0, 0.9999) * frames) + float(gl_PrimitiveIDIn), frames);
    vec2 cell = vec2(mod(frame, grid.x), floor(frame / grid.x));
    return (cell + corner) * AnimationParams.xy;
}

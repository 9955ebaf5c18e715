#version 150 compatibility
// The glyphs' coverage is the font texture's alpha (or brightness, for a
// texture without alpha).
uniform sampler2D font;

in vec2 uv;
in vec4 colour;

void main()
{
    vec4 glyph = texture(font, uv);
    float coverage = glyph.a * max(glyph.r, max(glyph.g, glyph.b));
    gl_FragColor = vec4(colour.rgb, colour.a * coverage);
}

#version 150 compatibility
// A spark, white-hot while young and cooling to orange; the sprite comes
// from "particle", tinted by the current colour.
uniform sampler2D particle;

in vec2 spriteCoord;
flat in float sparkLife;

void main()
{
    vec4 sprite = texture(particle, spriteCoord);
    vec3 heat = mix(vec3(0.94, 0.42, 0.07), vec3(1.0, 0.95, 0.85), sparkLife);
    gl_FragColor = vec4(sprite.rgb * sprite.a * heat * gl_Color.rgb * sparkLife, sprite.a * sparkLife);
}

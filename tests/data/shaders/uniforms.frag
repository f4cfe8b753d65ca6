#version 150
// Red from an int, green from a float, blue from a vec2 and the resolution.
uniform int redLevel;
uniform float green;
uniform vec2 u_resolution;
out vec4 fragColor;
void main() {
    float blue = gl_FragCoord.x < u_resolution.x * 0.5 ? 0.0 : 1.0;
    fragColor = vec4(float(redLevel) / 255.0, green, blue, 1.0);
}

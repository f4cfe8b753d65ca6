#version 150
// A dot is filled circles painted one over the other: with rings set, one of
// outerRadius in outerColor, then middleRadius in middleColor, then
// innerRadius in innerColor; without, the outer one alone. A pixel belongs to
// a circle when its centre lies within the radius.
in vec2 offset;
uniform float outerRadius;
uniform float middleRadius;
uniform float innerRadius;
uniform vec4 outerColor;
uniform vec4 middleColor;
uniform vec4 innerColor;
uniform int rings;
out vec4 fragColor;
void main() {
    float d = length(offset);
    if (d > outerRadius) discard;
    if (rings == 0 || d > middleRadius) {
        fragColor = outerColor;
    } else if (d > innerRadius) {
        fragColor = middleColor;
    } else {
        fragColor = innerColor;
    }
}

#version 150
// One dot per instance. The mesh is the square -1..1; the instance's colour
// attribute carries the dot's centre in pixels (x, y), so that every dot of a
// layer goes out in one instanced draw.
in vec4 position;
in vec4 color;
uniform mat4 modelViewProjectionMatrix;
uniform float outerRadius;
out vec2 offset;  // from the dot's centre, in pixels
void main() {
    // A pixel wider than the dot, so that no covered pixel centre is missed.
    offset = position.xy * (outerRadius + 1.0);
    gl_Position = modelViewProjectionMatrix * vec4(color.xy + offset, 0.0, 1.0);
}

#version 150
// One cone per instance. The instance's transform is four RGBA32F texels of
// the buffer texture "tex", one column each.
in vec4 position;
in vec4 color;
uniform mat4 modelViewProjectionMatrix;
uniform samplerBuffer tex;
flat out int instance;
flat out vec4 instanceColor;
void main() {
    int base = gl_InstanceID * 4;
    mat4 m = mat4(texelFetch(tex, base), texelFetch(tex, base + 1), texelFetch(tex, base + 2),
                  texelFetch(tex, base + 3));
    gl_Position = modelViewProjectionMatrix * m * position;
    instance = gl_InstanceID;
    instanceColor = color;
}

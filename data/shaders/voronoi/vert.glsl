#version 150
// One cone per instance. The instance's transform is four RGBA32F texels of
// the buffer texture "tex", one column each; the cone's apex lands on the
// transform's translation in the image plane. Instances are counted from
// "firstInstance", so that one cone of the list can be drawn alone.
in vec4 position;
in vec4 color;
uniform mat4 modelViewProjectionMatrix;
uniform samplerBuffer tex;
uniform vec2 u_resolution;
uniform int firstInstance;
flat out int instance;
flat out vec4 instanceColor;
flat out vec2 apex;  // in window pixels, as gl_FragCoord counts them
void main() {
    int id = gl_InstanceID + firstInstance;
    int base = id * 4;
    mat4 m = mat4(texelFetch(tex, base), texelFetch(tex, base + 1), texelFetch(tex, base + 2),
                  texelFetch(tex, base + 3));
    gl_Position = modelViewProjectionMatrix * m * position;
    vec4 apexClip = modelViewProjectionMatrix * vec4(m[3].xy, 0.0, 1.0);
    apex = (apexClip.xy / apexClip.w * 0.5 + 0.5) * u_resolution;
    instance = id;
    instanceColor = color;
}

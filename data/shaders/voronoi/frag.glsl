#version 150
// mode 0, index image: red = the instance number / 255; the query instance
// ("interpolate") is pure red instead, which no point number below 128 can
// give. mode 1, view image: each cell in its instance colour, the query
// instance's cell in light grey.
flat in int instance;
flat in vec4 instanceColor;
uniform vec2 u_resolution;
uniform int mode;
uniform int interpolate;
out vec4 fragColor;
void main() {
    bool query = instance == interpolate;
    if (mode == 0) {
        fragColor = query ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(float(instance) / 255.0, 0.0, 0.0, 1.0);
    } else {
        fragColor = query ? vec4(0.9, 0.9, 0.9, 1.0) : vec4(instanceColor.rgb, 1.0);
    }
}

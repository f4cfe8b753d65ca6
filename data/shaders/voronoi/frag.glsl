#version 150
// The depth of a fragment is its exact distance to the cone's apex, so that
// under the depth test each pixel keeps the apex nearest to its centre. The
// shallow faceted cone's own depth tells distances apart only to about a
// tenth of a pixel, which puts pixels along cell edges on the wrong side.
//
// mode 0, index image: red = the instance number / 255; the query instance
// ("interpolate") is pure red instead, which no point number below 128 can
// give. mode 1, view image: each cell in its instance colour, the query
// instance's cell in light grey.
flat in int instance;
flat in vec4 instanceColor;
flat in vec2 apex;
uniform vec2 u_resolution;
uniform int mode;
uniform int interpolate;
out vec4 fragColor;
void main() {
    // Apexes may lie outside the image (unplaced points sit at -1, -1): the
    // scale keeps distances within a few image sizes below depth 1.
    float reach = 8.0 * max(u_resolution.x, u_resolution.y);
    gl_FragDepth = clamp(distance(gl_FragCoord.xy, apex) / reach, 0.0, 1.0);
    bool query = instance == interpolate;
    if (mode == 0) {
        fragColor = query ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(float(instance) / 255.0, 0.0, 0.0, 1.0);
    } else {
        fragColor = query ? vec4(0.9, 0.9, 0.9, 1.0) : vec4(instanceColor.rgb, 1.0);
    }
}

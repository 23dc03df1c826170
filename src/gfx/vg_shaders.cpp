// The GLSL program of the vector back end.
#include "gfx/vg_backend_impl.hpp"

namespace quorvex::gfx::vgb {

// Holds the GLSL source of the two shader stages that draw the vector geometry. The vertex stage
// turns frame coordinates into clip space and hands the untransformed position and the second
// attribute on to the fragment stage. There scissor and paint are evaluated per fragment from that
// position, and a number in the uniform array picks one of four ways to shade. With a view of 800
// x 600, the vertex (400, 0) lands at (0, 1), the middle of the top edge.
char const* const kVertexShader = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    vec4 view;  // xy: frame size in device-independent pixels
};
in vec2 vertex;
in vec2 tcoord;
out vec2 ftcoord;
out vec2 fpos;
void main() {
    ftcoord = tcoord;
    fpos = vertex;
    // y runs down in frame coordinates and up in clip space.
    gl_Position = vec4(2.0 * vertex.x / view.x - 1.0, 1.0 - 2.0 * vertex.y / view.y, 0.0, 1.0);
}
)";

// The array layout must match what the CPU writes: 0 to 2 scissor matrix columns, 3 to 5 paint
// matrix columns, 6 and 7 colours, 8 scissor half-size and edge scale, 9 extent, radius and
// feather, 10 strip multiplier, discard threshold, texture type and shader type. Colours are
// premultiplied, so coverage scales all four channels. At u = 0.25 with multiplier 1, strip
// coverage is 0.5. Type 2 writes constant white and ignores paint and scissor; the last branch
// reads ftcoord as texture coordinates, so strip coverage does not apply there.
char const* const kFragmentShader = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 frag[11];
};
uniform sampler2D tex;
in vec2 ftcoord;
in vec2 fpos;
out vec4 out_color;

mat3 scissor_mat() { return mat3(frag[0].xyz, frag[1].xyz, frag[2].xyz); }
mat3 paint_mat() { return mat3(frag[3].xyz, frag[4].xyz, frag[5].xyz); }

// Signed distance from p to a rectangle of half-size ext centred on the origin, corners
// rounded by rad.
float rounded_rect_distance(vec2 p, vec2 ext, float rad) {
    vec2 d = abs(p) - (ext - vec2(rad));
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - rad;
}

// 1 inside the scissor, 0 outside, a ramp of about one fringe across its edge.
float scissor_factor(vec2 p) {
    vec2 s = abs((scissor_mat() * vec3(p, 1.0)).xy) - frag[8].xy;
    s = vec2(0.5) - s * frag[8].zw;
    return clamp(s.x, 0.0, 1.0) * clamp(s.y, 0.0, 1.0);
}

// Coverage across a strip (u) and towards an antialiased cap (v).
float strip_coverage() {
    return min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * frag[10].x) * min(1.0, ftcoord.y);
}

// Thin light-on-dark glyphs look too light with linear coverage and dark-on-light too heavy:
// the exponent moves from 0.75 for dark text to 1/2.2 for light text.
float glyph_coverage(float a, vec4 color) {
    a = clamp(a, 0.0, 1.0);
    vec3 rgb = clamp(color.rgb / max(color.a, 0.0001), 0.0, 1.0);
    float luminance = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    float t = clamp((luminance - 0.15) / 0.50, 0.0, 1.0);
    t = t * t * (3.0 - 2.0 * t);
    return mix(pow(a, 0.75), pow(a, 1.0 / 2.2), t);
}

void main() {
    float scissor = scissor_factor(fpos);
    int tex_type = int(frag[10].z);
    int shader_type = int(frag[10].w);
    vec4 inner = frag[6];
    if (shader_type == 0) {
        float coverage = strip_coverage();
        if (coverage < frag[10].y) discard;
        vec2 q = (paint_mat() * vec3(fpos, 1.0)).xy;
        float feather = max(frag[9].w, 1e-5);  // a zero feather is a hard edge, not 0/0
        float d = clamp((rounded_rect_distance(q, frag[9].xy, frag[9].z) + feather * 0.5) / feather, 0.0, 1.0);
        out_color = mix(inner, frag[7], d) * (coverage * scissor);
    } else if (shader_type == 1) {
        float coverage = strip_coverage();
        if (coverage < frag[10].y) discard;
        vec2 q = (paint_mat() * vec3(fpos, 1.0)).xy / frag[9].xy;
        vec4 color = texture(tex, q);
        if (tex_type == 1) color = vec4(color.rgb * color.a, color.a);
        if (tex_type == 2) color = vec4(color.r);
        out_color = color * inner * (coverage * scissor);
    } else if (shader_type == 2) {
        out_color = vec4(1.0);
    } else {
        vec4 color = texture(tex, ftcoord);
        if (tex_type == 1) color = vec4(color.rgb * color.a, color.a);
        if (tex_type == 2) color = vec4(glyph_coverage(color.r, inner));
        out_color = color * scissor * inner;
    }
}
)";

}  // namespace quorvex::gfx::vgb

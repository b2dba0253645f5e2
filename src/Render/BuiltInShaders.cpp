// GLSL ES sources of the built-in programs. Positions come in as three floats
// (w = 1) and are transformed by "u_modelview", the product of the model-view and
// projection matrices; colours are normalized bytes.
#include "BuiltInShaders.h"

namespace Render {

namespace {

// Passes the vertex colour and one texture coordinate through unchanged; BuiltInVertexSource falls
// back to it for every program it does not name, so Standard, TextureAlpha, VertexAlpha, AlphaMask
// and AddBiased all use it.
const char* const kTexturedVertex = R"(precision highp float;
attribute vec4 a_vertex;
attribute lowp vec4 a_color;
attribute vec2 a_texcoord;
uniform mat4 u_modelview;
varying lowp vec4 v_color;
varying vec2 v_texcoord;
void main() {
    gl_Position = u_modelview * a_vertex;
    v_color = a_color;
    v_texcoord = a_texcoord;
}
)";

// Adds a second coordinate, a_texcoord1, for AlphaMask2 only, so that the mask texture is sampled
// at its own coordinates rather than at those of the main texture.
const char* const kTwoCoordinatesVertex = R"(precision highp float;
attribute vec4 a_vertex;
attribute lowp vec4 a_color;
attribute vec2 a_texcoord;
attribute vec2 a_texcoord1;
uniform mat4 u_modelview;
varying lowp vec4 v_color;
varying vec2 v_texcoord;
varying vec2 v_texcoord1;
void main() {
    gl_Position = u_modelview * a_vertex;
    v_color = a_color;
    v_texcoord = a_texcoord;
    v_texcoord1 = a_texcoord1;
}
)";

// Has no texture coordinate attribute or varying, so it pairs only with kUntexturedFragment, which
// reads v_color alone.
const char* const kUntexturedVertex = R"(precision highp float;
attribute vec4 a_vertex;
attribute lowp vec4 a_color;
uniform mat4 u_modelview;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_modelview * a_vertex;
    v_color = a_color;
}
)";

// Skips u_modelview: a_vertex is written straight to gl_Position, so positions drawn with it must
// already be in clip space, and no colour is passed on.
const char* const kClipVertex = R"(precision highp float;
attribute vec4 a_vertex;
void main() {
    gl_Position = a_vertex;
}
)";

// Modulates the texel by the vertex colour in all four channels; for example, a colour of (1, 1,
// 1, 0.5) draws the texture at half its alpha.
const char* const kStandardFragment = R"(precision highp float;
uniform sampler2D sampler;
varying lowp vec4 v_color;
varying vec2 v_texcoord;
void main() {
    gl_FragColor = v_color * texture2D(sampler, v_texcoord);
}
)";

// The texture contributes only its alpha; its rgb is ignored and the colour comes entirely from
// the vertex.
const char* const kTextureAlphaFragment = R"(precision highp float;
uniform sampler2D sampler;
varying lowp vec4 v_color;
varying vec2 v_texcoord;
void main() {
    gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(sampler, v_texcoord).a);
}
)";

// The inverse of kTextureAlphaFragment: the texture contributes only rgb, and the alpha is the
// vertex alpha alone.
const char* const kVertexAlphaFragment = R"(precision highp float;
uniform sampler2D sampler;
varying lowp vec4 v_color;
varying vec2 v_texcoord;
void main() {
    gl_FragColor = vec4(v_color.rgb * texture2D(sampler, v_texcoord).rgb, v_color.a);
}
)";

const char* const kUntexturedFragment = R"(precision highp float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Like kStandardFragment, but the alpha is also multiplied by sampler1's alpha, read at the same
// v_texcoord as the main texture.
const char* const kAlphaMaskFragment = R"(precision highp float;
uniform sampler2D sampler;
uniform sampler2D sampler1;
varying lowp vec4 v_color;
varying vec2 v_texcoord;
void main() {
    vec4 color = v_color * texture2D(sampler, v_texcoord);
    color.a *= texture2D(sampler1, v_texcoord).a;
    gl_FragColor = color;
}
)";

// Same as kAlphaMaskFragment, except that the mask in sampler1 is read at v_texcoord1, which
// kTwoCoordinatesVertex supplies.
const char* const kAlphaMask2Fragment = R"(precision highp float;
uniform sampler2D sampler;
uniform sampler2D sampler1;
varying lowp vec4 v_color;
varying vec2 v_texcoord;
varying vec2 v_texcoord1;
void main() {
    vec4 color = v_color * texture2D(sampler, v_texcoord);
    color.a *= texture2D(sampler1, v_texcoord1).a;
    gl_FragColor = color;
}
)";

// Adds the two texels and then subtracts 123/255 from each colour channel and 1 from alpha; a
// channel of 123/255 in sampler1 leaves sampler's channel unchanged, and two opaque texels give an
// alpha of 1 before v_color is applied.
const char* const kAddBiasedFragment = R"(precision highp float;
uniform sampler2D sampler;
uniform sampler2D sampler1;
varying lowp vec4 v_color;
varying vec2 v_texcoord;
void main() {
    const float bias = -123.0 / 255.0;
    vec4 sum = texture2D(sampler, v_texcoord) + texture2D(sampler1, v_texcoord) +
               vec4(bias, bias, bias, -1.0);
    gl_FragColor = v_color * sum;
}
)";

// Writes opaque white to every fragment the shape covers; it uses no uniforms or varyings.
const char* const kClipFragment = R"(precision highp float;
void main() {
    gl_FragColor = vec4(1.0);
}
)";

}  // namespace

// Untextured, AlphaMask2 and ClipFill have their own vertex shaders; any other value, including
// values this switch does not list, gets kTexturedVertex.
const char* BuiltInVertexSource(BuiltInProgram which) {
    switch (which) {
        case BuiltInProgram::Untextured:
            return kUntexturedVertex;
        case BuiltInProgram::AlphaMask2:
            return kTwoCoordinatesVertex;
        case BuiltInProgram::ClipFill:
            return kClipVertex;
        default:
            return kTexturedVertex;
    }
}

// ClipFill and any value not listed here fall to the default and get kClipFragment.
const char* BuiltInFragmentSource(BuiltInProgram which) {
    switch (which) {
        case BuiltInProgram::Standard:
            return kStandardFragment;
        case BuiltInProgram::TextureAlpha:
            return kTextureAlphaFragment;
        case BuiltInProgram::VertexAlpha:
            return kVertexAlphaFragment;
        case BuiltInProgram::Untextured:
            return kUntexturedFragment;
        case BuiltInProgram::AlphaMask:
            return kAlphaMaskFragment;
        case BuiltInProgram::AlphaMask2:
            return kAlphaMask2Fragment;
        case BuiltInProgram::AddBiased:
            return kAddBiasedFragment;
        default:
            return kClipFragment;
    }
}

}  // namespace Render

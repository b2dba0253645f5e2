// The skinning program of the skinned-mesh tests.
#include "SkinFixture.h"

namespace skintest {

// Each bone owns three consecutive vec4 entries of mBonesArray, so bone b reads entries 3b to 3b +
// 2 and twelve entries hold four bones; the four weighted bone points are summed and then
// projected.
const char* const kSkinningVertexStage = R"(attribute vec4 a_vertex;
attribute vec4 a_weights;
attribute vec4 a_indices;
uniform vec4 mBonesArray[12];
uniform mat4 mViewProj;
vec3 BonePoint(float bone, vec4 p) {
    int i = int(bone) * 3;
    return vec3(dot(p, mBonesArray[i]), dot(p, mBonesArray[i + 1]), dot(p, mBonesArray[i + 2]));
}
void main() {
    vec4 p = vec4(a_vertex.xyz, 1.0);
    vec3 world = a_weights.x * BonePoint(a_indices.x, p) + a_weights.y * BonePoint(a_indices.y, p) +
                 a_weights.z * BonePoint(a_indices.z, p) + a_weights.w * BonePoint(a_indices.w, p);
    gl_Position = mViewProj * vec4(world, 1.0);
}
)";

const char* const kUnskinnedVertexStage = R"(attribute vec4 a_vertex;
uniform mat4 u_modelview;
void main() { gl_Position = u_modelview * a_vertex; }
)";

}  // namespace skintest

// The device's side of the scene graph's materials: what a mesh binds before it
// draws.
#include "Render/RenderDeviceGLES2.h"
#include "SceneGraph/Material.h"

namespace Render {

void RenderDeviceGLES2::ApplyMaterial(const boost::intrusive_ptr<SceneGraph::Material>& material) {
    if (!material) {
        return;
    }
    const boost::intrusive_ptr<Bindable> bindable = material->GetBindable();
    if (bindable) {
        bindable->Bind(0, 0);
        return;
    }
    const Texture::HardPtr texture = material->GetTexture();
    if (texture) {
        texture->Bind(0, 0);
    }
}

}  // namespace Render

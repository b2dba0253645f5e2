#include "Flash/bindings/FlashParticleEffect.h"

#include <boost/intrusive_ptr.hpp>

#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/core/CGCRef.h"
#include "Flash/core/Render/FlashRender.h"
#include "Render/RenderDeviceInterface.h"

FlashParticleEffect::~FlashParticleEffect() {
    _effects.KillAll();
}

bool FlashParticleEffect::isEnd() {
    if (_current && _effects.IsPlaying(_current)) {
        return false;
    }
    _current.reset();
    return true;
}

void FlashParticleEffect::reset() {
    if (_current && _effects.IsPlaying(_current)) {
        _current->Reset();
        return;
    }
    _current = _effects.AddEffect(_effectName);
}

void FlashParticleEffect::finish() {
    _effects.FinishAll();
}

void FlashParticleEffect::pause() {
    if (_current) {
        _current->Pause();
    }
}

void FlashParticleEffect::continue_() {
    if (_current) {
        _current->Unpause();
    }
}

void FlashParticleEffect::setEffect(const std::string& name) {
    _effectName = name;
    _current = _effects.AddEffect(name);
}

void FlashParticleEffect::update(float dt) {
    _effects.Update(dt);
}

void FlashParticleEffect::draw(FlashRender& render) {
    // The renderer holds the parent's matrix times the object's own; keep the
    // object's rotation, scale and shear and leave its translation to the effect's
    // position.
    const FlashMatrix own = getMatrix();
    const float* m = own.m;
    const float det = m[0] * m[4] - m[1] * m[3];
    // A singular matrix (a zero scale) has no inverse and shows nothing.
    if (det == 0.0f) {
        return;
    }
    render.multiplyMatrix(FlashMatrix(m[4] / det, -m[1] / det, (m[1] * m[5] - m[2] * m[4]) / det,
                                      -m[3] / det, m[0] / det, (m[2] * m[3] - m[0] * m[5]) / det));
    render.multiplyMatrix(FlashMatrix(m[0], m[1], 0.0f, m[3], m[4], 0.0f));
    // Particle space points up: the second and fifth values change sign.
    FlashMatrix device = render.getMatrix();
    device.m[1] = -device.m[1];
    device.m[4] = -device.m[4];
    // The particle system binds its own textures.
    render.resetConstants();
    Render::device->PushMatrix();
    Render::device->MultMatrix(FlashMatrixToDevice(device));

    float x = 0.0f;
    float y = 0.0f;
    getPosition(x, y);
    if (_current && _effects.IsPlaying(_current)) {
        _current->SetPosition(FPoint(x, -y));
        if (!_started) {
            _current->Reset();
            _started = true;
        }
    }
    const Color& colour = render.getColor();
    _effects.SetFactors(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f);
    _effects.SetAlpha(colour.alpha / 255.0f);
    _effects.DrawFaded();
    Render::device->PopMatrix();
}

bool FlashParticleEffect::hitTest(float, float, IHitTestDelegate*) {
    return false;
}

bool FlashParticleEffect::getBounds(float&, float&, float&, float&, IFlashDisplayObject*) {
    return false;
}

CFlashUnknown<FlashParticleEffect>* CreateFlashParticleEffect(const std::string& name) {
    auto* object = CreateStandAloneObject<CFlashUnknown<FlashParticleEffect>>();
    // The caller's reference, held so that an exception on the way lets it go.
    boost::intrusive_ptr<IGCRef> held(GCRefOf(object), false);
    object->setEffect(name);
    held.detach();
    return object;
}

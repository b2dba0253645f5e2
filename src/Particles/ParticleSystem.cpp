// Particle system: registry, reset, spawning, the simulation step, running out and
// the quads of the living particles.
#include "Particles/ParticleSystem.h"

#include <cmath>
#include <mutex>

#include "Core/Log.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/Math.h"
#include "Utils/Str.h"
#include "Utils/Vector3.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Every existing system, in order of construction, behind one recursive lock. Never
// destroyed, so that systems destroyed during static destruction can still unlink.
struct Registry {
    // Recursive, so a thread already holding the lock can take it again.
    std::recursive_mutex mutex;
    ParticleSystem* head = nullptr;
    ParticleSystem* tail = nullptr;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

std::string& TexturesPath() {
    // Default prefix until SetTexturesPath replaces it.
    static std::string path = "textures/particles/";
    return path;
}

FPoint Rotated(float x, float y, float angle) {
    // Rotates about the origin by angle in radians.
    math::Vector3 v(x, y, 0.0f);
    math::RotateZ(v, angle);
    return FPoint(v.x, v.y);
}

uint8_t ColorChannel(float value, float factor) {
    // Scales, rounds to nearest and clamps; e.g. 0.8 with factor 255 gives 204, and 1.2 gives 255.
    const int c = static_cast<int>(value * factor + 0.5f);
    return static_cast<uint8_t>(c < 0 ? 0 : (c > 255 ? 255 : c));
}

}  // namespace

// The registry walk below needs the links of other systems; they are private, so the
// list operations live in members.
void ParticleSystem::Register() {
    // Appends this system at the tail under the lock, which keeps the registry in construction
    // order.
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    prev_ = r.tail;
    next_ = nullptr;
    if (r.tail) {
        r.tail->next_ = this;
    } else {
        r.head = this;
    }
    r.tail = this;
}

ParticleSystem::ParticleSystem() {
    // Angle and spin keys are given in degrees; this factor turns them into radians when
    // ParticleParam scales keys into a spline.
    curves[PARAM_ANGLE].factor = kPi / 180.0f;
    curves[PARAM_SPIN].factor = kPi / 180.0f;
    Register();
}

// The registry links are not copied: the copy registers itself as a new node.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : details::RefCounterBase(),
      RefCounter(o),
      emitterAngle(o.emitterAngle),
      emitterRange(o.emitterRange),
      emitterOrientation(o.emitterOrientation),
      shapeWidth(o.shapeWidth),
      shapeHeight(o.shapeHeight),
      ellipseThickness(o.ellipseThickness),
      life(o.life),
      isAnimation(o.isAnimation),
      particleCount(o.particleCount),
      lifeVariation(o.lifeVariation),
      startTime(o.startTime),
      name(o.name),
      textureName(o.textureName),
      texture(o.texture),
      frameWidth(o.frameWidth),
      frameHeight(o.frameHeight),
      nonProportional(o.nonProportional),
      equalCreateTime(o.equalCreateTime),
      additive(o.additive),
      emitterType(o.emitterType),
      emitterMask(o.emitterMask),
      bornTime(o.bornTime),
      deadCountTime(o.deadCountTime),
      deadCounterOn(o.deadCounterOn),
      linked(o.linked),
      orient(o.orient),
      velocityMode(o.velocityMode),
      equalDirections(o.equalDirections),
      hotPoint(o.hotPoint),
      particles_(o.particles_),
      time_(o.time_),
      emitting_(o.emitting_),
      counting_(o.counting_),
      deadCount_(o.deadCount_),
      waiting_(o.waiting_),
      ended_(o.ended_),
      alpha_(o.alpha_),
      posX_(o.posX_),
      posY_(o.posY_) {
    for (int i = 0; i < PARAM_COUNT; ++i) {
        curves[i] = o.curves[i];
    }
    for (int i = 0; i < 3; ++i) {
        factors_[i] = o.factors_[i];
    }
    // The copied particles must not use the original's curves.
    for (Particle& p : particles_) {
        p.owner = this;
    }
    Register();
}

ParticleSystem::~ParticleSystem() {
    // Unlinks by joining the neighbours, moving head or tail when this system is at an end.
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    if (prev_) {
        prev_->next_ = next_;
    } else {
        r.head = next_;
    }
    if (next_) {
        next_->prev_ = prev_;
    } else {
        r.tail = prev_;
    }
}

ParticleSystemPtr ParticleSystem::Clone() const {
    return ParticleSystemPtr(new ParticleSystem(*this));
}

size_t ParticleSystem::GetMemoryInUse() const {
    // Counts the object itself, the key storage of each curve and each particle's reported memory.
    size_t bytes = sizeof(*this);
    for (const ParticleParam& c : curves) {
        bytes += c.GetMemoryInUse();
    }
    for (const Particle& p : particles_) {
        bytes += p.GetMemoryInUse();
    }
    return bytes;
}

size_t ParticleSystem::GetTotalMemoryInUse() {
    Registry& r = TheRegistry();
    // The lock is held through the whole walk, so no system unlinks midway.
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    size_t total = 0;
    for (const ParticleSystem* s = r.head; s; s = s->next_) {
        total += s->GetMemoryInUse();
    }
    return total;
}

void ParticleSystem::SetTexturesPath(const std::string& path) {
    std::string p = Str::NormalizeSlashes(path);
    // A trailing slash is added so MakeResourcePath can append a name directly; an empty path
    // stays empty.
    if (!p.empty() && p.back() != '/') {
        p += '/';
    }
    TexturesPath() = p;
}

std::string ParticleSystem::GetTexturesPath() {
    return TexturesPath();
}

void ParticleSystem::SetPosition(float x, float y) {
    posX_ = x;
    posY_ = y;
}

void ParticleSystem::SetFactors(float a, float b, float c) {
    factors_[0] = a;
    factors_[1] = b;
    factors_[2] = c;
}

void ParticleSystem::Reset() {
    time_ = 0.0f;
    emitting_ = true;
    counting_ = false;
    deadCount_ = 0;
    // While waiting_ is set, Update returns early until time_ reaches bornTime.
    waiting_ = true;
    ended_ = false;
    // A negative count would resize the list to a huge length.
    Assert(particleCount >= 0);
    const size_t count = particleCount > 0 ? size_t(particleCount) : 0;
    particles_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Particle& p = particles_[i];
        p.owner = this;
        if (equalCreateTime) {
            // Equal creation time staggers birth evenly over startTime; e.g. 4 particles and
            // startTime 2 give ages 0, -0.5, -1, -1.5. A negative age is time left before birth.
            p.age = count == 1 ? 0.0f : -(float(i) * startTime / float(count));
        } else {
            p.age = -math::RandomFloat(0.0f, startTime);
        }
        // The floor keeps life positive for Update's expiry test.
        p.life = math::RandomFloat(life - lifeVariation, life + lifeVariation);
        if (p.life < 0.001f) {
            p.life = 0.001f;
        }
        p.alive = true;
        // Frames come from the texture's size; without a texture there is one frame.
        p.lastFrame =
            isAnimation && texture ? LastFrameOf(texture->GetWidth(), texture->GetHeight()) : 0;
        // Spawned at once to set offset and direction; the particle is not updated until its age
        // reaches 0.
        SpawnParticle(p, i);
    }
}

// Chooses the start offset from the emitter and the direction, all in radians.
void ParticleSystem::SpawnParticle(Particle& p, size_t index) {
    p.basePosition = FPoint(posX_, posY_);
    p.emitterOffset = FPoint(0.0f, 0.0f);
    float baseAngle = 0.0f;
    switch (emitterType) {
        case EmitterType::Ellipse: {
            // Random point on the ellipse, its radii spread by the thickness; e.g. shapeWidth 10
            // with thickness 4 gives a horizontal radius from 8 to 12.
            const float a = math::RandomFloat(0.0f, 2.0f * kPi);
            const float rx = math::RandomFloat(shapeWidth - ellipseThickness / 2,
                                               shapeWidth + ellipseThickness / 2);
            const float ry = math::RandomFloat(shapeHeight - ellipseThickness / 2,
                                               shapeHeight + ellipseThickness / 2);
            p.emitterOffset = Rotated(math::Cos(a) * rx, math::Sin(a) * ry, emitterOrientation);
            // On an ellipse the base direction follows the point's angle; the other shapes use the
            // orientation plus a quarter turn.
            baseAngle = emitterOrientation + a;
            break;
        }
        case EmitterType::Line:
            p.emitterOffset = Rotated(math::RandomFloat(-shapeWidth / 2, shapeWidth / 2), 0.0f,
                                      emitterOrientation);
            baseAngle = emitterOrientation + kPi / 2;
            break;
        case EmitterType::Rect: {
            const float x = math::RandomFloat(-shapeWidth / 2, shapeWidth / 2);
            const float y = math::RandomFloat(-shapeHeight / 2, shapeHeight / 2);
            p.emitterOffset = Rotated(x, y, emitterOrientation);
            baseAngle = emitterOrientation + kPi / 2;
            break;
        }
        case EmitterType::Mask: {
            // Without a mask the particles start at the emitter itself.
            if (emitterMask) {
                const FPoint m = emitterMask->RandomPoint(1.0f);
                p.emitterOffset = Rotated(m.x, m.y, emitterOrientation);
            }
            baseAngle = emitterOrientation + kPi / 2;
            break;
        }
        case EmitterType::Point:
        default:
            break;
    }
    // Even spread: e.g. emitterAngle 0, range pi, 4 particles give -pi/2, -pi/4, 0, pi/4 around
    // baseAngle; the upper end is never reached.
    if (equalDirections) {
        // particleCount > 0 here: a particle exists.
        p.direction = baseAngle + emitterAngle - emitterRange / 2 +
                      float(index) * emitterRange / float(particleCount);
    } else {
        p.direction = baseAngle + math::RandomFloat(emitterAngle - emitterRange / 2,
                                                    emitterAngle + emitterRange / 2);
    }
    p.Init();
}

void ParticleSystem::Update(float dt) {
    // The first step after bornTime covers only the time past it; e.g. bornTime 1, time_ 0.9, dt
    // 0.3 gives time_ 1.2 and a step of about 0.2.
    time_ += dt;
    float step = dt;
    if (time_ >= bornTime && !ended_ && waiting_) {
        waiting_ = false;
        step = time_ - bornTime;
    }
    if (waiting_) {
        return;
    }
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        // Unborn particles follow the emitter's current position.
        if (p.age < 0.0f) {
            p.basePosition = FPoint(posX_, posY_);
        }
        p.age += step;
        // An expired particle counts as dead only once counting is on, and only while still alive.
        if (p.age >= p.life && p.life > 0.0f) {
            if (counting_ && p.alive) {
                ++deadCount_;
            }
            if (emitting_) {
                p.life = math::RandomFloat(life - lifeVariation, life + lifeVariation);
                // With equal creation time the new life is subtracted from the age; e.g. age 1.1
                // and new life 1.0 leave age 0.1.
                p.age = equalCreateTime ? p.age - p.life : 0.0f;
                // A near-zero new life skips the respawn this step and restarts the age.
                if (p.life < 0.0001f) {
                    p.life = 0.0001f;
                    p.age = 0.0f;
                } else {
                    SpawnParticle(p, i);
                }
            } else {
                // Without emission the particle dies for good; alive false keeps it from being
                // counted twice.
                p.alive = false;
                p.age = 0.0f;
            }
        }
        if (p.age >= 0.0f && p.alive) {
            p.Update(step);
        }
    }
    // Once deadCountTime is reached, emission stops for good and deaths are counted.
    if (deadCounterOn && time_ >= deadCountTime) {
        emitting_ = false;
        counting_ = true;
    }
    // The system ends when every particle has died since counting began; with zero particles it
    // ends on its first active step.
    if (deadCount_ == int(particles_.size())) {
        waiting_ = true;
        ended_ = true;
    }
}

// Counts whole frames in the grid; e.g. a 256x128 texture with 64x64 frames has 8 frames, last
// index 7, capped at 65535; any non-positive size gives 0.
uint16_t ParticleSystem::LastFrameOf(int textureWidth, int textureHeight) const {
    if (frameWidth <= 0 || frameHeight <= 0 || textureWidth <= 0 || textureHeight <= 0) {
        return 0;
    }
    const int64_t frames = int64_t(textureHeight / frameHeight) * (textureWidth / frameWidth);
    if (frames <= 1) {
        return 0;
    }
    return static_cast<uint16_t>(frames - 1 > 65535 ? 65535 : frames - 1);
}

void ParticleSystem::Finish() {
    // Not yet born: it ends at once; otherwise emission stops and the living particles run out.
    if (waiting_) {
        ended_ = true;
        return;
    }
    emitting_ = false;
    counting_ = true;
}

void ParticleSystem::Draw(Render::SpriteBatch* batch) {
    DrawParticles(batch, 1.0f);
}

void ParticleSystem::DrawFaded(Render::SpriteBatch* batch) {
    // Draw uses full opacity, DrawFaded the stored alpha_.
    DrawParticles(batch, alpha_);
}

void ParticleSystem::DrawParticles(Render::SpriteBatch* batch, float opacity) {
    Assert(!!batch);
    if (!batch) {
        return;
    }
    const BlendMode blend = additive ? BlendMode::Add : BlendMode::Normal;
    // The quads are the ones DrawCorners would queue, written straight into the
    // batch when it allows, else gathered and handed over in one go.
    auto write = [](Render::Vertex* v, const ParticleQuad& q) {
        // Corner k gets texture coordinates in the same order as the corners PlaceQuad writes.
        const float us[4] = {q.uv.xStart, q.uv.xStart, q.uv.xEnd, q.uv.xEnd};
        const float vs[4] = {q.uv.yStart, q.uv.yEnd, q.uv.yEnd, q.uv.yStart};
        for (int k = 0; k < 4; ++k) {
            v[k] = Render::Vertex(q.corners[k].x, q.corners[k].y, 0.0f, q.color, us[k], vs[k]);
        }
    };
    Render::ShaderProgram* shader = Render::device->GetSpecShader();
    // Room is reserved for one quad per particle, but only the n quads actually built are
    // committed.
    if (Render::Vertex* out = batch->ReserveQuads(texture, shader, blend, particles_.size())) {
        size_t n = 0;
        BuildTexturedQuads(opacity, [&](const ParticleQuad& q) { write(out + 4 * n++, q); });
        batch->CommitQuads(n);
        return;
    }
    // Main thread only, so one scratch array serves every system.
    static std::vector<Render::Vertex> vertices;
    vertices.clear();
    BuildTexturedQuads(opacity, [&](const ParticleQuad& q) {
        vertices.resize(vertices.size() + 4);
        write(&vertices[vertices.size() - 4], q);
    });
    if (!vertices.empty()) {
        batch->DrawVertices(texture, shader, blend, vertices.data(), vertices.size() / 4);
    }
}

bool ParticleSystem::PrepareTexture(float& width, float& height, Color& current) {
    // False without a texture; otherwise the texture is loaded first, waiting on a running load or
    // starting a synchronous use with a warning, so its size is known.
    if (!texture) {
        return false;
    }
    if (texture->IsLoaded() || texture->IsLoading()) {
        texture->WaitForLoading();
    } else {
        WriteWarning("Bind without BeginUse texture path=" + texture->path +
                     ", id=" + texture->GetName());
        texture->BeginUse(ResourceLoadMode::Sync);
    }
    width = float(texture->GetWidth());
    height = float(texture->GetHeight());
    // Without a device the default Color is used.
    current = Render::device ? Render::device->GetCurrentColor() : Color();
    return true;
}

void ParticleSystem::ScaleUv(const Render::Texture* texture, FRect& rect, FRect& uv) {
    texture->ScaleUvRect2(rect, uv);
}

// Finds the particle's centre, the quad extents around it and its texture rectangle; a linked
// particle follows the emitter's current position.
void ParticleSystem::QuadRects(Particle& p, float texWidth, float texHeight, FRect& rect, FRect& uv,
                               FPoint& centre) const {
    if (linked) {
        p.basePosition = FPoint(posX_, posY_);
    }
    centre.x = p.x + p.emitterOffset.x + p.basePosition.x;
    centre.y = p.y + p.emitterOffset.y + p.basePosition.y;
    // e.g. size 8 with hot point (0.5, 0.5) spans -8 to 8 on x; hot point (0, 0) spans 0 to 16.
    const float sx = p.size;
    const float sy = nonProportional ? p.ySize : p.size;
    // size is a half extent; the hot point says which point of the quad is the centre.
    rect.xStart = -hotPoint.x * 2 * sx;
    rect.xEnd = (1 - hotPoint.x) * 2 * sx;
    rect.yStart = -hotPoint.y * 2 * sy;
    rect.yEnd = (1 - hotPoint.y) * 2 * sy;
    uv.xStart = 0.0f;
    uv.xEnd = 1.0f;
    uv.yStart = 0.0f;
    uv.yEnd = 1.0f;
    if (!isAnimation) {
        return;
    }
    // Number of frames in one row of the texture.
    const int nX = frameWidth > 0 ? int(texWidth) / frameWidth : 0;
    Assert(nX != 0);
    if (nX == 0 || texHeight <= 0.0f) {
        return;
    }
    // Frames run left to right, rows from the top edge (v = 1) down.
    const int col = p.currentFrame % nX;
    const int row = p.currentFrame / nX;
    auto clamp01 = [](float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); };
    // e.g. 256x128 texture, 64x64 frames, frame 5: 4 per row, column 1, row 1, so u runs 0.25 to
    // 0.5 and v 0 to 0.5.
    uv.xStart = clamp01(frameWidth * col / texWidth);
    uv.xEnd = clamp01(frameWidth * (col + 1) / texWidth);
    uv.yEnd = clamp01(1 - frameHeight * row / texHeight);
    uv.yStart = clamp01(1 - frameHeight * (row + 1) / texHeight);
}

void ParticleSystem::PlaceQuad(const Particle& p, const FRect& rect, const FPoint& centre, float fr,
                               float fg, float fb, float fa, ParticleQuad& quad) const {
    // The particle's own angle, plus its orientation when orient is set.
    float rotation = p.angle;
    if (orient) {
        rotation += p.GetOrientation();
    }
    const float px[4] = {rect.xStart, rect.xStart, rect.xEnd, rect.xEnd};
    const float py[4] = {rect.yStart, rect.yEnd, rect.yEnd, rect.yStart};
    // A near-zero rotation skips the trigonometry and only offsets the corners.
    if (math::IsEqual(rotation, 0.0f, 0.001f)) {
        for (int k = 0; k < 4; ++k) {
            quad.corners[k].x = px[k] + centre.x;
            quad.corners[k].y = py[k] + centre.y;
        }
    } else {
        // Both at once: the same values as math::Cos and math::Sin.
        double sd, cd;
        ::sincos(static_cast<double>(rotation), &sd, &cd);
        const float c = static_cast<float>(cd);
        const float s = static_cast<float>(sd);
        for (int k = 0; k < 4; ++k) {
            // Rotates each corner about the centre by rotation.
            quad.corners[k].x = px[k] * c - py[k] * s + centre.x;
            quad.corners[k].y = py[k] * c + px[k] * s + centre.y;
        }
    }
    // Each channel is scaled by its caller-given factor, then rounded and clamped to a byte.
    quad.color = Color(ColorChannel(p.red, fr), ColorChannel(p.green, fg), ColorChannel(p.blue, fb),
                       ColorChannel(p.alpha, fa));
}

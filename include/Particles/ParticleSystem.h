// One emitter of a particle effect. It owns a fixed number of particles, places each
// one on its emitter shape (point, line, rectangle, ellipse ring or emitter mask) at
// the emitter's position, gives it a random life, lets the twelve parameter curves
// drive it over that life, gives dead particles a new life while emitting, and turns
// every living particle into one textured, coloured, rotated quad.
//
// The description fields are public: the effect readers fill them, then Reset
// starts the system. Every system that exists, prototype or running copy, is listed
// in one process-wide registry behind a recursive lock, which the particle memory
// report walks. Simulation runs on the main thread.
// Depends on the particles and their curves, the emitter mask, the random generator
// and the checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Particles/EmitterMask.h"
#include "Particles/Particle.h"
#include "Particles/ParticleParam.h"
#include "RefCounter.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/FRect.h"

class ParticleEffect;

namespace Render {
class Texture;
class SpriteBatch;
}  // namespace Render
namespace IO {
class BinaryReader;
}
namespace rapidxml {
template <class Ch>
class xml_node;
}

enum class EmitterType : int { Point = 0, Line = 1, Rect = 2, Ellipse = 3, Mask = 4 };

// One particle's quad: corners P1 (xStart, yStart), P2 (xStart, yEnd), P3 (xEnd, yEnd)
// and P4 (xEnd, yStart), turned and placed on the screen, the colour of all four and
// the texture rectangle; P1 to P4 take (uStart, vStart), (uStart, vEnd), (uEnd, vEnd),
// (uEnd, vStart).
struct ParticleQuad {
    FPoint corners[4];
    Color color;
    FRect uv{0.0f, 1.0f, 0.0f, 1.0f};
};

class ParticleSystem : public RefCounter {
public:
    ParticleSystem();
    // Copies everything but the owner; texture and mask are shared, the curves copied
    // with their keys, the particles without their splines. The copy registers itself.
    ParticleSystem(const ParticleSystem& other);
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    ~ParticleSystem() override;

    boost::intrusive_ptr<ParticleSystem> Clone() const;

    // Restarts the system: the particle list gets the particle count's length and
    // every particle a start delay, a life and a spawn.
    void Reset();
    void Update(float dt);
    // Lets the system run out: a waiting system ends at once; otherwise it ends when
    // every particle alive now has died once more.
    void Finish();

    void SetPosition(float x, float y);
    void SetAlpha(float alpha) { alpha_ = alpha; }
    float GetAlpha() const { return alpha_; }
    // Stored and copied; the particles are not tinted by them.
    void SetFactors(float a, float b, float c);

    ParticleEffect* GetOwner() const { return owner_; }
    void SetOwner(ParticleEffect* owner) { owner_ = owner; }

    bool IsEnded() const { return ended_; }
    bool IsWaiting() const { return waiting_; }
    bool IsEmitting() const { return emitting_; }
    int GetDeadCount() const { return deadCount_; }
    float GetTime() const { return time_; }
    FPoint GetPosition() const { return FPoint(posX_, posY_); }
    std::vector<Particle>& GetParticles() { return particles_; }
    const std::vector<Particle>& GetParticles() const { return particles_; }

    // Queue one quad per born, living particle into a batch the caller has begun:
    // Draw at full opacity, DrawFaded with the stored alpha. A null batch is
    // reported and nothing is drawn.
    void Draw(Render::SpriteBatch* batch);
    void DrawFaded(Render::SpriteBatch* batch);
    void DrawParticles(Render::SpriteBatch* batch, float opacity);

    // The quads of a draw with the given opacity factor: the texture is made ready
    // (a texture drawn without having been put in use is reported in the log and
    // loaded at once), the current colour of the render device times the opacity
    // colours the particles, and the texture maps both rectangles of every quad to its
    // own coordinates. A system without a texture, and a waiting one, build nothing.
    template <class Emit>
    void BuildTexturedQuads(float opacity, Emit&& emit);

    // Builds the quad of every born, living particle in list order for a texture of
    // texWidth x texHeight pixels, in the current colour times the opacity. Between
    // the rectangles and the corners, adapt (FRect& quad, FRect& uv) may map both to
    // the texture's own coordinates; emit (const ParticleQuad&) takes each quad.
    // A waiting system builds nothing.
    template <class Adapt, class Emit>
    void BuildQuads(float texWidth, float texHeight, const Color& current, float opacity,
                    Adapt&& adapt, Emit&& emit);

    // The last animation frame for a texture of that size: rows times columns of
    // whole frames, less one; 0 when not one whole frame fits (or a frame size is not
    // positive), at most 65535.
    uint16_t LastFrameOf(int textureWidth, int textureHeight) const;

    size_t GetMemoryInUse() const;
    // The sum over every registered system, taken under the registry lock.
    static size_t GetTotalMemoryInUse();

    // The folder under which particle textures and masks are named: slashes made
    // forward and a "/" appended when missing. "textures/particles/" until set.
    static void SetTexturesPath(const std::string& path);
    static std::string GetTexturesPath();

    // Reading from descriptions; the owner is set before (its group and atlases are
    // used). The binary reader throws when the record is cut short.
    void LoadXml(const rapidxml::xml_node<char>* element);
    void LoadBinary(IO::BinaryReader& reader);
    // Finds or makes the texture (a frame of the owner's atlases, or a file under the
    // particle texture folder) and files it into the owner's group.
    void SetTexture(const std::string& name);
    // Finds or makes the emitter mask; a mask already registered keeps its bounds.
    void EnsureEmitterMask(const std::string& maskName, uint8_t alphaMin, uint8_t alphaMax,
                           float scaleX, float scaleY);
    // Files the mask into the owner's group and loads it when it is not loaded.
    void AttachMaskToGroup();
    // The folder prefix (any letter case), back-slashes and extension removed.
    static std::string TextureNameFromPath(const std::string& path);
    // The name under the particle texture folder, as resources are registered.
    static std::string MakeResourcePath(const std::string& name);

    // Description, read from effect descriptions.
    float emitterAngle = 0.0f;        // centre of the start directions, radians
    float emitterRange = 0.0f;        // width of that range, radians
    float emitterOrientation = 0.0f;  // rotation of the emitter shape, radians
    float shapeWidth = 1.0f;          // ellipse horizontal radius, line length or rectangle width
    float shapeHeight = 1.0f;         // ellipse vertical radius or rectangle height
    float ellipseThickness = 0.0f;
    float life = 1.0f;  // mean particle life, seconds
    bool isAnimation = false;
    int16_t particleCount = 1;
    float lifeVariation = 0.0f;  // half width of the random life range
    float startTime = 0.0f;      // first births are spread over this span
    std::string name;
    std::string textureName;
    Render::Texture* texture = nullptr;  // owned by the resource manager
    int16_t frameWidth = 1;              // animation frame, pixels
    int16_t frameHeight = 1;
    bool nonProportional = false;  // the quad's height follows the ySize curve
    bool equalCreateTime = false;  // evenly spaced start delays; rebirths keep the age over
    bool additive = false;
    EmitterType emitterType = EmitterType::Point;
    EmitterMask* emitterMask = nullptr;  // owned by the resource manager
    float bornTime = 0.0f;               // hidden and still until the system's time reaches it
    float deadCountTime = 0.0f;
    bool deadCounterOn = false;  // emission stops at deadCountTime
    ParticleParam curves[PARAM_COUNT];
    bool linked = false;        // living particles follow the emitter
    bool orient = false;        // quads turn with the direction of motion
    bool velocityMode = false;  // x and y integrated from speed and turn
    bool equalDirections = false;
    FPoint hotPoint{0.5f, 0.5f};  // fractions of the quad that sit on the particle

private:
    void SpawnParticle(Particle& p, size_t index);
    // The rectangle about the particle's centre and its texture rectangle; also its
    // centre.
    void QuadRects(Particle& p, float texWidth, float texHeight, FRect& rect, FRect& uv,
                   FPoint& centre) const;
    // Turns and places the corners and sets the colour.
    void PlaceQuad(const Particle& p, const FRect& rect, const FPoint& centre, float fr, float fg,
                   float fb, float fa, ParticleQuad& quad) const;
    void Register();
    // Loads a texture that nobody put in use; false without a texture. Gives the
    // texture's size and the device's current colour.
    bool PrepareTexture(float& width, float& height, Color& current);
    static void ScaleUv(const Render::Texture* texture, FRect& rect, FRect& uv);

    ParticleEffect* owner_ = nullptr;
    std::vector<Particle> particles_;
    float time_ = 0.0f;
    bool emitting_ = true;
    bool counting_ = false;
    int deadCount_ = 0;
    bool waiting_ = true;
    bool ended_ = false;
    float factors_[3] = {1.0f, 1.0f, 1.0f};
    float alpha_ = 1.0f;
    float posX_ = 0.0f;
    float posY_ = 0.0f;

    // The registry's links.
    ParticleSystem* prev_ = nullptr;
    ParticleSystem* next_ = nullptr;
};

typedef boost::intrusive_ptr<ParticleSystem> ParticleSystemPtr;

template <class Emit>
void ParticleSystem::BuildTexturedQuads(float opacity, Emit&& emit) {
    float width = 0.0f;
    float height = 0.0f;
    Color current;
    if (waiting_ || !PrepareTexture(width, height, current)) {
        return;
    }
    const Render::Texture* tex = texture;
    BuildQuads(
        width, height, current, opacity, [tex](FRect& rect, FRect& uv) { ScaleUv(tex, rect, uv); },
        emit);
}

template <class Adapt, class Emit>
void ParticleSystem::BuildQuads(float texWidth, float texHeight, const Color& current,
                                float opacity, Adapt&& adapt, Emit&& emit) {
    if (waiting_) {
        return;
    }
    const float fr = current.red / 255.0f;
    const float fg = current.green / 255.0f;
    const float fb = current.blue / 255.0f;
    const float fa = current.alpha * opacity / 255.0f;
    ParticleQuad quad;
    FRect rect(0.0f, 0.0f, 0.0f, 0.0f);
    FPoint centre;
    for (Particle& p : particles_) {
        if (p.age < 0.0f || !p.alive) {
            continue;
        }
        QuadRects(p, texWidth, texHeight, rect, quad.uv, centre);
        adapt(rect, quad.uv);
        PlaceQuad(p, rect, centre, fr, fg, fb, fa, quad);
        emit(static_cast<const ParticleQuad&>(quad));
    }
}

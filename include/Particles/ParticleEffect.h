// One playable particle effect: a named set of particle systems that start, run,
// finish and are drawn together at one position. Library effects are prototypes;
// a running effect is a reset copy of one.
//
// Used on the main thread only. Depends on the particle system.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Particles/ParticleSystem.h"
#include "Render/Sheet.h"
#include "RefCounter.h"
#include "Utils/FPoint.h"

namespace Render {
class SpriteBatch;
}
namespace IO {
class BinaryReader;
}
namespace rapidxml {
template <class Ch>
class xml_node;
}

class ParticleEffect : public RefCounter {
public:
    // The texture atlases of a library, shared by every effect read from it.
    typedef std::vector<boost::intrusive_ptr<Render::Sheet>> SheetList;

    // group: the resource group of the library the effect comes from.
    explicit ParticleEffect(const std::string& group);
    // Copies the state and clones every system, this effect owning the clones.
    ParticleEffect(const ParticleEffect& other);
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // Restarts every system at the effect's position; unless paused, a zero step
    // follows, so systems born at 0 start at once and the ended flag is right.
    void Reset();
    // Nothing while paused; ended is set once every system has ended and never
    // cleared by an update.
    void Update(float dt);
    // An effect without systems ends at once; otherwise every system runs out.
    void Finish();
    void Pause() { paused_ = true; }
    void Unpause() { paused_ = false; }
    bool IsPaused() const { return paused_; }

    // The systems take the position at their next draw or reset.
    void SetPosition(const FPoint& position);
    FPoint GetPosition() const { return FPoint(posX_, posY_); }
    void SetAlpha(float alpha);
    void SetFactors(float a, float b, float c);

    // Every system at the effect's position into a batch the caller has begun: at
    // full opacity, or with each system's stored alpha.
    void Draw(Render::SpriteBatch* batch);
    void DrawFaded(Render::SpriteBatch* batch);

    bool IsEnded() const { return ended_; }
    // Marks the effect ended at once (a container drops it at its next update).
    void Kill() { ended_ = true; }
    float GetTime() const { return time_; }
    const std::string& GetGroup() const { return group_; }

    // Reading from descriptions: the name and every system. The XML element is an
    // "Effect"; the binary form is the effect record of a ".pbi" library, whose
    // reader throws when the record is cut short.
    void Load(const rapidxml::xml_node<char>* element);
    void LoadBinary(IO::BinaryReader& reader);

    // Appends a system and makes this effect its owner.
    void AddSystem(const ParticleSystemPtr& system);
    const std::vector<ParticleSystemPtr>& GetSystems() const { return systems_; }

    std::string name;
    std::shared_ptr<SheetList> atlases;

private:
    float posX_ = 0.0f;
    float posY_ = 0.0f;
    float time_ = 0.0f;
    bool ended_ = false;
    bool paused_ = false;
    std::string group_;
    std::vector<ParticleSystemPtr> systems_;
};

typedef boost::intrusive_ptr<ParticleEffect> ParticleEffectPtr;

// The process-wide registry of effect prototypes. An effect library, XML or binary
// ".pbi", is loaded into it for a resource group: every effect of the file becomes a
// preset kept under its name, and the library's texture atlases (the base name
// followed by "_atlas.xml", or by numbered pages "_atlas1.xml", "_atlas2.xml", ...)
// are registered as sheets for the systems to take their textures from. Running
// effects are reset copies of presets.
//
// Main thread only, without a lock of its own. Depends on the particle effect and
// system readers, the virtual file system, the resource manager and the sheets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Particles/ParticleEffect.h"

class EffectPresets {
public:
    static EffectPresets& Instance();

    // Loads a library for the group: the ".pbi" next to it when there is one, else the
    // file itself as XML. False, after a report, when the file cannot be read, is not
    // version 2, is not well-formed XML or ends early; no preset of such a file is
    // registered. Effects whose names are taken are dropped with a warning.
    bool Load(const std::string& filename, const std::string& group);

    // A reset copy of the preset of that name; null after the halt "Effect '<name>'
    // not found!" when there is none.
    ParticleEffectPtr CreateEffect(const std::string& name);
    // The first preset of that name, or null.
    ParticleEffectPtr Find(const std::string& name) const;

    // Drops the presets of the group, keeping the order of the others. Effects made
    // from them keep running; textures, masks and sheets stay registered.
    void RemoveGroup(const std::string& group);
    // Drops every preset (application shutdown).
    void Clear();

    size_t GetCount() const { return presets_.size(); }

private:
    bool LoadXml(const std::string& path, const std::string& group);
    bool LoadBinary(const std::string& path, const std::string& group);
    // The sheets of "<base>_atlas.xml", or of the pages "<base>_atlas1.xml", ... up to
    // the first missing number, found registered or made and registered.
    void LoadAtlases(const std::string& base, const std::string& group);

    std::vector<ParticleEffectPtr> presets_;
    std::shared_ptr<ParticleEffect::SheetList> currentAtlases_;
};

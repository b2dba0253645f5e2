// Effect presets: library files read into prototypes, lookup, copies and removal.
#include "Particles/EffectPresets.h"

#include <exception>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "Core/Log.h"
#include "Core/ResourceManager.h"
#include "File/FileMethods.h"
#include "IO/BinaryReader.h"
#include "IO/VirtualFileSystem.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"

namespace {

// The version attribute of the XML root, or the first 32-bit word of the binary file, must equal
// this value or the load halts.
constexpr int kLibraryVersion = 2;

// The first effect loaded under a name keeps it; later effects with the same name are warned about
// and dropped.
void WarnDuplicate(const std::string& path, const std::string& name) {
    WriteWarning(path + ": effect \"" + name + "\" already exists!");
}

}  // namespace

EffectPresets& EffectPresets::Instance() {
    static EffectPresets presets;
    return presets;
}

// Atlases are gathered into currentAtlases_ before either loader runs, so every effect built from
// this file is handed the same list. A ".pbi" file next to the library is preferred to the XML.
// The list is released afterwards so a later Load starts a new one; the effects keep it through
// their own shared pointers.
bool EffectPresets::Load(const std::string& filename, const std::string& group) {
    Assert(filename.length() > 3);
    // The last four characters are cut off, so "fx/sparks.xml" gives the base "fx/sparks".
    const std::string base =
        filename.length() > 3 ? filename.substr(0, filename.length() - 4) : filename;
    currentAtlases_ = std::make_shared<ParticleEffect::SheetList>();
    LoadAtlases(base, group);
    const std::string binary = base + ".pbi";
    bool ok = false;
    if (IO::VirtualFileSystem::Instance().FileExists(binary)) {
        ok = LoadBinary(binary, group);
    } else {
        ok = LoadXml(filename, group);
    }
    currentAtlases_.reset();
    return ok;
}

namespace {

// The sheet registered under the name, or a new one made from the description and
// registered.
Render::Sheet* FindOrCreateSheet(const std::string& description, const std::string& sheetName,
                                 const std::string& group) {
    // A sheet already registered under the name is reused, so libraries that name the same atlas
    // share one sheet. Otherwise the HardPtr holds the new sheet while it is added, and the
    // returned pointer is looked up again from the manager.
    ResourceManager& rm = ResourceManager::Instance();
    if (Render::Sheet* sheet = rm.Find<Render::Sheet>(sheetName)) {
        return sheet;
    }
    Resource::HardPtr keep(Render::Sheet::Create(description, sheetName, group, 0, true, 0));
    rm.Add<Render::Sheet>(static_cast<Render::Sheet*>(keep.get()));
    return rm.Find<Render::Sheet>(sheetName);
}

}  // namespace

// Atlases come either as one "_atlas.xml" or as numbered pages "_atlas1.xml", "_atlas2.xml" and so
// on. Having both is asserted against, and if both exist the single file wins.
void EffectPresets::LoadAtlases(const std::string& base, const std::string& group) {
    IO::VirtualFileSystem& vfs = IO::VirtualFileSystem::Instance();
    const bool single = vfs.FileExists(base + "_atlas.xml");
    const bool paged = vfs.FileExists(base + "_atlas1.xml");
    const bool ambiguousAtlasFile = single && paged;
    Assert(!ambiguousAtlasFile);
    if (single) {
        if (Render::Sheet* sheet = FindOrCreateSheet(base + "_atlas.xml", base + "_atlas", group)) {
            currentAtlases_->push_back(sheet);
        }
        return;
    }
    // Pages are taken until the first missing number, so pages 1, 2 and 4 load only 1 and 2.
    for (int n = 1; vfs.FileExists(base + "_atlas" + std::to_string(n) + ".xml"); ++n) {
        const std::string page = base + "_atlas" + std::to_string(n);
        if (Render::Sheet* sheet = FindOrCreateSheet(page + ".xml", page, group)) {
            currentAtlases_->push_back(sheet);
        }
    }
}

bool EffectPresets::LoadXml(const std::string& path, const std::string& group) {
    // A file that cannot be opened or read halts with the error's text; a malformed
    // one is reported with the path. Neither lets an exception out to a script job.
    Xml::Document doc;
    try {
        if (!File::ReadXml(path, doc, Xml::OnMalformed::Report(path + ": "), true, true)) {
            return false;
        }
    } catch (const std::exception& e) {
        Halt(e.what());
        return false;
    }
    const rapidxml::xml_node<char>* root = doc.Root();
    // The version stays 0 when there is no root or no attribute. Because 0 fails the check, a null
    // root returns before the loop dereferences it.
    int version = 0;
    if (root) {
        Xml::TryGetIntAttribute(root, "version", version);
    }
    if (version != kLibraryVersion) {
        Halt("Unsupported effect version: " + path);
        return false;
    }
    // Effects without a name attribute are skipped. An effect is built and loaded before the
    // duplicate check because its name is only known after Load.
    for (const rapidxml::xml_node<char>* e = root->first_node("Effect"); e;
         e = e->next_sibling("Effect")) {
        if (!e->first_attribute("name")) {
            continue;
        }
        ParticleEffectPtr effect(new ParticleEffect(group));
        effect->atlases = currentAtlases_;
        effect->Load(e);
        if (Find(effect->name)) {
            WarnDuplicate(path, effect->name);
            continue;
        }
        presets_.push_back(effect);
    }
    return true;
}

bool EffectPresets::LoadBinary(const std::string& path, const std::string& group) {
    IO::StreamPtr stream;
    try {
        stream = File::OpenFile(path, true, false);
    } catch (const std::exception& e) {
        Halt(e.what());
        return false;
    }
    if (!stream) {
        Halt("Cannot find file \"" + path + "\"");
        return false;
    }
    // Effects are collected here and only appended to presets_ at the end, so a file that fails
    // partway adds none of its effects.
    std::vector<ParticleEffectPtr> loaded;
    try {
        IO::BinaryReader reader(stream);
        const int32_t version = int32_t(reader.ReadUInt32());
        if (version != kLibraryVersion) {
            Halt("Unsupported effect version: " + path);
            return false;
        }
        const int32_t count = int32_t(reader.ReadUInt32());
        Assert(count >= 0);
        for (int32_t i = 0; i < count; ++i) {
            ParticleEffectPtr effect(new ParticleEffect(group));
            effect->atlases = currentAtlases_;
            effect->LoadBinary(reader);
            if (Find(effect->name)) {
                WarnDuplicate(path, effect->name);
                continue;
            }
            loaded.push_back(effect);
        }
        boost::system::error_code ec;
        // The mask count is read with an error code instead of an exception. When the read sets
        // ec, the mask loop is skipped and the effects already read are still kept.
        const int32_t maskCount = int32_t(reader.ReadUInt32(ec));
        for (int32_t i = 0; !ec && i < maskCount; ++i) {
            const std::string name = reader.ReadString();
            EmitterMask* mask = ResourceManager::Instance().Get<EmitterMask>(
                ParticleSystem::GetTexturesPath() + name);
            // The offset is taken before width and height, so the mask later reads its own 8-byte
            // header and pixel data from this place in the file.
            const int32_t offset = stream->Tell();
            // Sizes are widened to 64 bits so the product cannot overflow: 65536 x 65536 = 2^32
            // still fits.
            const int64_t width = int32_t(reader.ReadUInt32());
            const int64_t height = int32_t(reader.ReadUInt32());
            if (width < 0 || height < 0) {
                Halt(path + ": invalid mask size");
                return false;
            }
            if (mask) {
                mask->SetSource(path, offset);
            }
            const int64_t size = width * height;
            const int64_t at = stream->Tell();
            // The stream is measured to its end and then set back just past the pixel data, where
            // the next mask name starts. For example, at 100 with end 1100, a 30 x 40 mask needs
            // 1200 > 1000 bytes and halts.
            stream->Seek(0, IO::SeekEnd);
            const int64_t end = stream->Tell();
            if (size > end - at) {
                Halt(path + ": mask data cut short");
                return false;
            }
            stream->Seek(int32_t(at + size), IO::SeekBegin);
        }
    } catch (const std::exception& e) {
        Halt(path + ": " + e.what());
        return false;
    }
    // Systems are attached to their mask groups only after the whole file, masks included, has
    // been read.
    for (const ParticleEffectPtr& effect : loaded) {
        for (const ParticleSystemPtr& s : effect->GetSystems()) {
            s->AttachMaskToGroup();
        }
    }
    presets_.insert(presets_.end(), loaded.begin(), loaded.end());
    return true;
}

// A linear search returns the first preset with the name, or an empty pointer when none matches.
ParticleEffectPtr EffectPresets::Find(const std::string& name) const {
    for (const ParticleEffectPtr& p : presets_) {
        if (p->name == name) {
            return p;
        }
    }
    return ParticleEffectPtr();
}

// An unknown name halts and returns an empty pointer. Otherwise the prototype is copy-constructed
// and the copy reset, and only the copy is returned.
ParticleEffectPtr EffectPresets::CreateEffect(const std::string& name) {
    ParticleEffectPtr preset = Find(name);
    if (!preset) {
        Halt("Effect '" + name + "' not found!");
        return ParticleEffectPtr();
    }
    ParticleEffectPtr effect(new ParticleEffect(*preset));
    effect->Reset();
    return effect;
}

// Rebuilding into a second vector and swapping keeps the remaining presets in their order. Effects
// already made by CreateEffect are separate copies and are not touched.
void EffectPresets::RemoveGroup(const std::string& group) {
    std::vector<ParticleEffectPtr> kept;
    kept.reserve(presets_.size());
    for (const ParticleEffectPtr& p : presets_) {
        if (p->GetGroup() != group) {
            kept.push_back(p);
        }
    }
    presets_.swap(kept);
}

void EffectPresets::Clear() {
    presets_.clear();
}

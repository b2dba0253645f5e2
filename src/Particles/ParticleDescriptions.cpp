// Reading effects, particle systems and parameter curves from XML and from the
// binary ".pbi" records; the texture and emitter-mask lookups that reading a system
// does. Angles are given in degrees and kept in radians.
#include <cmath>
#include <cstring>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "Core/ResourceFactory.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceManager.h"
#include "Core/Log.h"
#include "File/Path.h"
#include "IO/BinaryReader.h"
#include "Particles/ParticleEffect.h"
#include "Particles/ParticleSystem.h"
#include "Render/ImageLoader.h"
#include "Render/PartialTexture.h"
#include "Render/Sheet.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"
#include "Utils/utils.h"

namespace {

// Multiplying a value in degrees by this gives radians; e.g. 90 degrees becomes about 1.5708.
constexpr float kDegToRad = 0.0174532924f;

typedef rapidxml::xml_node<char> Node;

// Indexed by ParticleParamIndex: entry i is the "name" attribute that marks curve i's Param
// element in XML.
const char* const kCurveNames[PARAM_COUNT] = {"x",   "y",     "size", "angle", "v",   "spin",
                                              "red", "green", "blue", "alpha", "fps", "ySize"};

// The order in which an XML system reads its curves.
const ParticleParamIndex kXmlCurveOrder[PARAM_COUNT] = {
    PARAM_X,    PARAM_Y,     PARAM_SIZE, PARAM_ANGLE, PARAM_RED, PARAM_GREEN,
    PARAM_BLUE, PARAM_ALPHA, PARAM_SPIN, PARAM_V,     PARAM_FPS, PARAM_YSIZE};

// Returns null when the attribute is absent, so callers can tell a missing attribute from an empty
// one.
const char* Attr(const Node* e, const char* name) {
    const rapidxml::xml_attribute<char>* a = e->first_attribute(name);
    return a ? a->value() : nullptr;
}

// The Read helpers leave value untouched when the attribute is missing, so a default set before
// the call survives; the return value says whether it was found.
bool ReadFloat(const Node* e, const char* name, float& value) {
    const char* v = Attr(e, name);
    if (v) {
        value = utils::ParseFloat(v);
    }
    return v != nullptr;
}

bool ReadBool(const Node* e, const char* name, bool& value) {
    const char* v = Attr(e, name);
    if (v) {
        value = utils::ParseBool(v);
    }
    return v != nullptr;
}

bool ReadShort(const Node* e, const char* name, int16_t& value) {
    const char* v = Attr(e, name);
    if (v) {
        value = utils::ParseShort(v);
    }
    return v != nullptr;
}

// A missing attribute reads as 0 degrees, hence 0 radians.
float ReadDegrees(const Node* e, const char* name) {
    float degrees = 0.0f;
    ReadFloat(e, name, degrees);
    return degrees * kDegToRad;
}

// Values and slopes within 0.01 of 0 are exactly 0.
void SnapToZero(float& v) {
    if (std::fabs(v) < 0.01f) {
        v = 0.0f;
    }
}

// Both loaders pass every key through here, so XML and binary curves snap alike; e.g. a slope of
// 0.004 becomes 0 while -0.02 stays.
void SnapKey(ParticleParam::Key& k) {
    SnapToZero(k.valueLower);
    SnapToZero(k.valueUpper);
    SnapToZero(k.lgradLower);
    SnapToZero(k.lgradUpper);
    SnapToZero(k.rgradLower);
    SnapToZero(k.rgradUpper);
}

// Any nonzero byte counts as true.
bool ReadFlag(IO::BinaryReader& r) {
    return r.ReadUInt8() != 0;
}

// The unsigned word is taken as signed; e.g. 0xFFFFFFFF becomes -1, which the key loop treats as
// no keys.
int32_t ReadInt(IO::BinaryReader& r) {
    return int32_t(r.ReadUInt32());
}

// Linear search over the Param children; if two share a name the first wins, and none gives null,
// which ParticleParam::LoadXml turns into a default curve.
const Node* FindParamElement(const Node* system, const char* curve) {
    for (const Node* p = system->first_node("Param"); p; p = p->next_sibling("Param")) {
        const char* n = Attr(p, "name");
        if (n && std::strcmp(n, curve) == 0) {
            return p;
        }
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- curves

void ParticleParam::LoadXml(const Node* param) {
    // Clearing first means a reload replaces the earlier keys instead of appending to them.
    keys.clear();
    if (!param) {
        // A missing Param element yields two keys at times 0 and 1 with Key's default values;
        // similar and removal keep whatever they held.
        keys.resize(2);
        keys[0].time = 0.0f;
        keys[1].time = 1.0f;
        return;
    }
    ReadBool(param, "similar", similar);
    ReadFloat(param, "removal", removal);
    // Keys are kept in document order; nothing here sorts them by time.
    for (const Node* k = param->first_node("Key"); k; k = k->next_sibling("Key")) {
        // Each key starts default-constructed, so an attribute missing from a Key element takes
        // Key's default.
        Key key;
        ReadFloat(k, "time", key.time);
        ReadBool(k, "fixedGrad", key.fixedGrad);
        ReadFloat(k, "valueLower", key.valueLower);
        ReadFloat(k, "valueUpper", key.valueUpper);
        ReadFloat(k, "lgradLower", key.lgradLower);
        ReadFloat(k, "lgradUpper", key.lgradUpper);
        ReadFloat(k, "rgradLower", key.rgradLower);
        ReadFloat(k, "rgradUpper", key.rgradUpper);
        SnapKey(key);
        keys.push_back(key);
    }
}

void ParticleParam::LoadBinary(IO::BinaryReader& r) {
    // The string is read only to step past it.
    r.ReadString();  // the record's place names the curve
    // Fields must be read in exactly this order; a shift misreads every later field and every
    // later record.
    similar = ReadFlag(r);
    removal = r.ReadFloat();
    const int32_t count = ReadInt(r);
    keys.clear();
    // The keys are read one by one: a hostile count ends with the read error at the
    // end of the file instead of a huge allocation.
    for (int32_t i = 0; i < count; ++i) {
        Key key;
        key.time = r.ReadFloat();
        key.fixedGrad = ReadFlag(r);
        key.valueLower = r.ReadFloat();
        key.valueUpper = r.ReadFloat();
        key.lgradLower = r.ReadFloat();
        key.lgradUpper = r.ReadFloat();
        key.rgradLower = r.ReadFloat();
        key.rgradUpper = r.ReadFloat();
        SnapKey(key);
        keys.push_back(key);
    }
}

// ---------------------------------------------------------------- systems

std::string ParticleSystem::TextureNameFromPath(const std::string& path) {
    // The fixed prefix is dropped case-insensitively, then the extension; e.g.
    // "TEXTURES/particles/fire.png" loses the prefix to give "fire.png" before the extension goes.
    std::string name = Str::NormalizeSlashes(path);
    // This prefix is fixed and does not follow SetTexturesPath.
    static const std::string prefix = "textures/particles/";
    if (name.size() >= prefix.size() &&
        utils::EqualsNoCase(name.substr(0, prefix.size()).c_str(), prefix.c_str())) {
        name = name.substr(prefix.size());
    }
    return Str::RemoveExtension(name);
}

std::string ParticleSystem::MakeResourcePath(const std::string& name) {
    // The configured textures path plus the short name forms the resource key; SetTexture and
    // EnsureEmitterMask both build keys here so they find the same resources.
    std::string path = Path::Canonicalize(GetTexturesPath() + TextureNameFromPath(name));
    Path::FixSlashes(path);
    return path;
}

void ParticleSystem::LoadXml(const Node* e) {
    // Zeroed first because only the emitter type that uses a size reads it below; the others keep
    // 0.
    shapeWidth = 0.0f;
    shapeHeight = 0.0f;
    ellipseThickness = 0.0f;
    // Every curve is loaded; one with no Param element gets the default two-key curve.
    for (ParticleParamIndex i : kXmlCurveOrder) {
        curves[i].LoadXml(FindParamElement(e, kCurveNames[i]));
    }
    if (const char* v = Attr(e, "name")) {
        name = v;
    }
    if (const char* v = Attr(e, "texture")) {
        // SetTexture reads owner_ for atlases and the resource group, so the owner must be set
        // before LoadXml.
        SetTexture(v);
    }
    ReadFloat(e, "lifeInitial", life);
    ReadFloat(e, "lifeVariation", lifeVariation);
    ReadFloat(e, "startTime", startTime);
    ReadBool(e, "needStartDeadCounter", deadCounterOn);
    ReadFloat(e, "deadCountTime", deadCountTime);
    ReadFloat(e, "bornTime", bornTime);
    ReadBool(e, "linkedParticles", linked);
    // Unlike the other flags, a missing "additive" means true rather than the earlier value.
    additive = true;
    ReadBool(e, "additive", additive);
    ReadBool(e, "orientParticles", orient);
    ReadBool(e, "isVelocity", velocityMode);
    ReadBool(e, "isEqual", equalDirections);
    ReadFloat(e, "hotPointX", hotPoint.x);
    ReadFloat(e, "hotPointY", hotPoint.y);
    const char* typeName = Attr(e, "emitterType");
    const std::string type = typeName ? typeName : "";
    // A missing or unknown emitterType means Point.
    emitterType = EmitterType::Point;
    if (type == "ellipse") {
        emitterType = EmitterType::Ellipse;
    } else if (type == "line") {
        emitterType = EmitterType::Line;
    } else if (type == "rect") {
        emitterType = EmitterType::Rect;
    } else if (type == "mask") {
        emitterType = EmitterType::Mask;
        // The mask name may be absent; an empty string is then passed on.
        const char* maskName = Attr(e, "emitterMask");
        bool showEmitter = false;
        ReadBool(e, "showEmitter", showEmitter);
        // A missing bound keeps the whole band; a missing scale is one unit a pixel.
        uint8_t alphaMin = 0;
        uint8_t alphaMax = 255;
        utils::ReadByteAttribute(e, "emitterAlphaMin", alphaMin);
        utils::ReadByteAttribute(e, "emitterAlphaMax", alphaMax);
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        ReadFloat(e, "emitterScaleX", scaleX);
        ReadFloat(e, "emitterScaleY", scaleY);
        // EnsureEmitterMask returns at once if the system already has a mask, so these settings
        // only count for the first mask.
        EnsureEmitterMask(maskName ? maskName : "", alphaMin, alphaMax, scaleX, scaleY);
        // Puts the mask into the owner's resource group and starts its load.
        AttachMaskToGroup();
    }
    // Read for every emitter type; a missing angle is 0.
    emitterAngle = ReadDegrees(e, "emitterAngle");
    emitterRange = ReadDegrees(e, "emitterRange");
    emitterOrientation = ReadDegrees(e, "emitterOrientation");
    // Only the size attributes of the chosen shape are read; for an ellipse shapeWidth and
    // shapeHeight are the horizontal and vertical radii.
    if (emitterType == EmitterType::Ellipse) {
        ReadFloat(e, "ellipseRHor", shapeWidth);
        ReadFloat(e, "ellipseRVert", shapeHeight);
        ReadFloat(e, "ellipseThickness", ellipseThickness);
    } else if (emitterType == EmitterType::Line) {
        ReadFloat(e, "lineLength", shapeWidth);
    } else if (emitterType == EmitterType::Rect) {
        ReadFloat(e, "rectWidth", shapeWidth);
        ReadFloat(e, "rectHeight", shapeHeight);
    }
    ReadBool(e, "isAnimation", isAnimation);
    ReadShort(e, "frameWidth", frameWidth);
    ReadShort(e, "frameHeight", frameHeight);
    ReadBool(e, "isScaledNonproportional", nonProportional);
    ReadBool(e, "isEqualCreateTime", equalCreateTime);
    // Reset sizes the particle list from this count.
    ReadShort(e, "numOfParticles", particleCount);
}

void ParticleSystem::LoadBinary(IO::BinaryReader& r) {
    // Unlike XML, every field is present in the record, and the shape sizes are read whatever the
    // emitter type.
    name = r.ReadString();
    // Read as 32 bits and cut to 16; e.g. 70000 becomes 4464.
    particleCount = int16_t(ReadInt(r));
    life = r.ReadFloat();
    lifeVariation = r.ReadFloat();
    startTime = r.ReadFloat();
    deadCountTime = r.ReadFloat();
    bornTime = r.ReadFloat();
    additive = ReadFlag(r);
    linked = ReadFlag(r);
    deadCounterOn = ReadFlag(r);
    orient = ReadFlag(r);
    velocityMode = ReadFlag(r);
    equalDirections = ReadFlag(r);
    hotPoint.x = r.ReadFloat();
    hotPoint.y = r.ReadFloat();
    SetTexture(r.ReadString());
    const int32_t type = ReadInt(r);
    // Values outside 0..4 fall back to Point; only type 4 carries the mask fields that follow.
    emitterType = (type >= 0 && type <= 4) ? EmitterType(type) : EmitterType::Point;
    if (type == 4) {
        const std::string maskName = r.ReadString();
        ReadFlag(r);  // show emitter: not used
        // Only the low byte is kept; e.g. 300 becomes 44.
        const uint8_t alphaMin = uint8_t(ReadInt(r) & 0xff);
        const uint8_t alphaMax = uint8_t(ReadInt(r) & 0xff);
        const float scaleX = r.ReadFloat();
        const float scaleY = r.ReadFloat();
        if (maskName.empty()) {
            WriteWarning("Emitter mask filename not present while emitter type is mask: " + name);
        }
        // Called even with an empty name, which gives an empty resource key.
        EnsureEmitterMask(maskName, alphaMin, alphaMax, scaleX, scaleY);
    }
    // The record holds whole degrees; e.g. 45 becomes about 0.785 radians.
    emitterAngle = float(ReadInt(r)) * kDegToRad;
    emitterRange = float(ReadInt(r)) * kDegToRad;
    emitterOrientation = float(ReadInt(r)) * kDegToRad;
    shapeWidth = r.ReadFloat();
    shapeHeight = r.ReadFloat();
    ellipseThickness = r.ReadFloat();
    isAnimation = ReadFlag(r);
    frameWidth = int16_t(ReadInt(r));
    frameHeight = int16_t(ReadInt(r));
    nonProportional = ReadFlag(r);
    equalCreateTime = ReadFlag(r);
    // Curves are read in array order, not in the XML order of kXmlCurveOrder.
    for (ParticleParam& c : curves) {
        c.LoadBinary(r);
    }
}

void ParticleSystem::SetTexture(const std::string& given) {
    // textureName keeps the short name; texture is cleared so that a failed lookup leaves it null.
    textureName = TextureNameFromPath(given);
    texture = nullptr;
    if (given.empty()) {
        // An empty name asserts and leaves the system with no texture.
        Assert2(false, "_texture_plug");
        return;
    }
    ResourceManager& rm = ResourceManager::Instance();
    const std::string path = MakeResourcePath(given);
    // Each atlas sheet is tried in turn under the key "<sheet name>:<path without extension>", and
    // the first one that yields a texture wins.
    if (owner_ && owner_->atlases) {
        const std::string base = Str::RemoveExtension(path);
        for (const boost::intrusive_ptr<Render::Sheet>& sheet : *owner_->atlases) {
            const std::string key = sheet->GetName() + ":" + base;
            // A frame already registered under this key, by this or another system, is reused
            // instead of added again.
            texture = rm.Find<Render::Texture>(key);
            if (!texture && sheet->ContainsTexture(base)) {
                boost::intrusive_ptr<Render::PartialTexture> frame(sheet->GetTexture(base));
                if (frame) {
                    // Registering the frame under the sheet-qualified key lets later lookups find
                    // it without going back to the sheet.
                    frame->textureID = key;
                    rm.Add<Render::Texture>(frame.get());
                    texture = rm.Find<Render::Texture>(key);
                }
            }
            if (texture) {
                break;
            }
        }
    }
    // A frame missing from the atlases comes from its own file.
    if (!texture) {
        texture = rm.Find<Render::Texture>(path);
    }
    if (!texture) {
        // Asserts that the path names a known image type before a texture object is created for
        // it.
        std::string dummy = path;
        std::string dummya;
        Assert(Render::ImageLoader::SelectImageType(dummy, dummya) != Render::IT_NONE);
        Render::Texture* created = resourceFactory->CreateTexture(path);
        created->textureID = path;
        Resource::HardPtr keep(created);
        rm.Add<Render::Texture>(created);
        // The pointer is fetched back from the manager, so texture is whatever the manager keeps
        // under path.
        texture = rm.Find<Render::Texture>(path);
    }
    // Without an owner there is no group to put the texture in.
    if (!texture || !owner_) {
        return;
    }
    std::vector<std::string> groups;
    rm.GetGroupsContaining(texture, groups);
    const std::string& group = owner_->GetGroup();
    // A texture already in the owner's group needs nothing more.
    for (const std::string& g : groups) {
        if (g == group) {
            return;
        }
    }
    rm.GetOrCreateGroup(group)->AddResource(texture);
    // Resources of the common group are in use from the start, as the resource
    // descriptions have them, so that no effect of a library loaded there draws a
    // texture nobody put in use. The use is deferred like theirs: the next loading
    // step posts the load to the queue the frame loop completes, so it finishes while
    // no effect draws the texture yet (a background load of mode 1 would wait for a
    // waiter, and keep the frame limiter running loading steps until then). The
    // first draw finishes it early if need be. Other groups load their textures when
    // they are used.
    if (group == kCommonGroup) {
        texture->BeginUse(ResourceLoadMode::Deferred);
    }
}

// A system holds at most one mask: once one is set, later calls return at once whatever their
// arguments.
void ParticleSystem::EnsureEmitterMask(const std::string& maskName, uint8_t alphaMin,
                                       uint8_t alphaMax, float scaleX, float scaleY) {
    if (emitterMask) {
        return;
    }
    const std::string normal = TextureNameFromPath(maskName);
    // Masks are shared by key through the resource manager, so a second system naming the same
    // file gets the first one's mask with the first one's alpha band and scales.
    const std::string key = normal.empty() ? std::string() : MakeResourcePath(normal);
    ResourceManager& rm = ResourceManager::Instance();
    emitterMask = rm.Find<EmitterMask>(key);
    if (!emitterMask) {
        EmitterMask* mask = new EmitterMask(key, alphaMin, alphaMax, scaleX, scaleY);
        Resource::HardPtr keep(mask);
        rm.Add<EmitterMask>(mask);
        emitterMask = rm.Find<EmitterMask>(key);
    }
}

void ParticleSystem::AttachMaskToGroup() {
    // When the group is already loaded, the add is wrapped in a synchronous BeginUse and an
    // asynchronous EndUse.
    if (!emitterMask || !owner_) {
        return;
    }
    ResourceGroup* group = ResourceManager::Instance().GetOrCreateGroup(owner_->GetGroup());
    if (!group->Contains(emitterMask)) {
        if (!group->IsLoaded()) {
            group->AddResource(emitterMask);
        } else {
            emitterMask->BeginUse(ResourceLoadMode::Sync);
            group->AddResource(emitterMask);
            emitterMask->EndUse(ResourceLoadMode::Async);
        }
    }
    // A mask neither loaded nor loading starts a synchronous use here, so spawning can sample it.
    if (!emitterMask->IsLoaded() && !emitterMask->IsLoading()) {
        emitterMask->BeginUse(ResourceLoadMode::Sync);
    }
}

// ---------------------------------------------------------------- effects

void ParticleEffect::Load(const Node* e) {
    // A missing name keeps the previous one.
    if (const char* v = Attr(e, "name")) {
        name = v;
    }
    for (const Node* s = e->first_node("ParticleSystem"); s;
         s = s->next_sibling("ParticleSystem")) {
        ParticleSystemPtr system(new ParticleSystem());
        // Set before LoadXml because SetTexture and AttachMaskToGroup read the owner; AddSystem
        // sets it again.
        system->SetOwner(this);
        system->LoadXml(s);
        AddSystem(system);
    }
}

void ParticleEffect::LoadBinary(IO::BinaryReader& r) {
    name = r.ReadString();
    const int32_t count = ReadInt(r);
    // A negative count asserts, and the loop then reads nothing.
    Assert(count >= 0);
    for (int32_t i = 0; i < count; ++i) {
        ParticleSystemPtr system(new ParticleSystem());
        system->SetOwner(this);
        system->LoadBinary(r);
        AddSystem(system);
    }
}

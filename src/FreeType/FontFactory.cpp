// The font-instance factory (see FreeType/FontFactory.h).
#include "FreeType/FontFactory.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include <picojson.h>

#include "Core/Log.h"
#include "File/FileMethods.h"
#include "FreeType/FontInstanceFreeType.h"
#include "Utils/Checks.h"
#include "Utils/Math.h"
#include "Utils/utils.h"

namespace freetype {

namespace {

// The face loaded in place of a font file that is missing.
const std::string _defaultFontName = "Arial";

// An instance with the effects it runs; the instance does not own them.
struct CachedInstance {
    // Declared before instance: members are destroyed in reverse order, so the instance, which
    // keeps raw pointers to these effects, is destroyed before they are.
    std::vector<std::unique_ptr<FontEffect>> effects;
    std::unique_ptr<FontInstance> instance;
};

// A function-local static, built on the first call. It is keyed by the face name exactly as the
// style gives it, so a face that fell back to the default file is cached under its own name and
// its file is not looked for again. Nothing in this file removes an entry, so the references the
// instances point to stay alive.
std::map<std::string, std::unique_ptr<FontReference>>& FontReferences() {
    static std::map<std::string, std::unique_ptr<FontReference>> references;
    return references;
}

// Holds every instance that GetFontInstance has built. std::map nodes do not move on insertion, so
// the raw pointers it hands out stay valid while the entry exists. Builds that fail are not
// stored, so they are tried again on the next call.
std::map<FontInstanceKey, CachedInstance>& FontInstances() {
    static std::map<FontInstanceKey, CachedInstance> instances;
    return instances;
}

// Packs red into the low byte and alpha into the top: red 0x11, green 0x22, blue 0x33 and alpha
// 0x44 give 0x44332211. This is the layout used in the key, not the 0xAARRGGBB layout read from
// descriptions.
uint32_t ColorValue(Color c) {
    return static_cast<uint32_t>(c.red) | (static_cast<uint32_t>(c.green) << 8) |
           (static_cast<uint32_t>(c.blue) << 16) | (static_cast<uint32_t>(c.alpha) << 24);
}

// 0xAARRGGBB to a Color.
Color ColorFromNumber(uint32_t n) {
    // Example: 0x80FF0000 gives red 0xFF, green and blue 0, and alpha 0x80; each cast keeps the
    // low eight bits of its shift.
    return Color(static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                 static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 24));
}

// Folds the descriptions in order, so that a repeated description or another order
// gives another hash.
uint32_t FoldEffects(uint32_t hash, const std::vector<std::string>& effects) {
    // An empty list returns the hash unchanged. Multiplication binds tighter than ^, so each step
    // is (hash * 33) ^ Djb2(e), wrapping modulo 2^32.
    for (const std::string& e : effects) {
        hash = hash * 33u ^ Djb2(e);
    }
    return hash;
}

// The one message that every reader below reports when a key is missing or has the wrong JSON
// type.
const char* const kTypeMismatch = "type mismatch! call is<type>() before get<type>()";

// A number-valued key; missing or of another type it is reported and reads as 0.
double JsonNumber(const picojson::object& o, const std::string& key) {
    auto it = o.find(key);
    if (it == o.end() || !it->second.is<double>()) {
        Halt(kTypeMismatch);
        return 0.0;
    }
    return it->second.get<double>();
}

// The pointer refers into o and is valid only while o lives; it is nullptr when the key is missing
// or is not an array.
const picojson::array* Array(const picojson::object& o, const std::string& key) {
    auto it = o.find(key);
    if (it == o.end() || !it->second.is<picojson::array>()) {
        Halt(kTypeMismatch);
        return nullptr;
    }
    return &it->second.get<picojson::array>();
}

uint32_t ColorNumber(double n) {
    // Numbers outside 0..2^32 are outside the format; they wrap rather than being
    // undefined conversions.
    if (!std::isfinite(n)) {
        return 0;
    }
    // fmod keeps the sign, and the int64 cast then wraps negatives: -1 gives 0xFFFFFFFF, and
    // 4294967297 gives 1.
    return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(n, 4294967296.0)));
}

// Beyond this many pixels per em FreeType takes no size; the limit also keeps the
// rounding of a size to int defined.
const double kMaxPixelSize = 65535.0;

// A size rounded half away from zero; sizes FreeType cannot take (NaN included)
// give 0, which is never a cached instance's size.
int RoundedPixelSize(double size) {
    // Written as a negated <= so that NaN, for which every comparison is false, also lands here.
    // Examples: 12.5 gives 13, -12.5 gives -13 and 12.4 gives 12.
    if (!(std::fabs(size) <= kMaxPixelSize)) {
        return 0;
    }
    return static_cast<int>(size >= 0.0 ? size + 0.5 : size - 0.5);
}

// Sizes, scales and space widths come from descriptions, markup and scripts. NaN
// would break the order of the instance cache, and the size in pixels must round
// to an int FreeType can take.
bool UsableSize(const TextStyle& style) {
    const double size = style.size;
    const double scale = style.scale;
    // NaN fails each <= test, and so do infinities. The product is checked too, since two values
    // that pass alone can multiply past the limit (300 by 300 gives 90000).
    return std::fabs(size) <= kMaxPixelSize && std::fabs(scale) <= kMaxPixelSize &&
           std::fabs(size * scale) <= kMaxPixelSize && !std::isnan(style.spaceWidth);
}

int Truncate(double v) {
    // Truncates toward zero, so -3.7 gives -3. Non-finite values and values outside the int range
    // give 0 instead of an undefined conversion.
    if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0) {
        return 0;
    }
    return static_cast<int>(v);
}

void ReadShadow(const picojson::object& o, DropShadowDescription& d) {
    // Blur values are halved before truncating, so blurX 5 gives 2.
    d.blurX = Truncate(JsonNumber(o, "blurX") * 0.5);
    d.blurY = Truncate(JsonNumber(o, "blurY") * 0.5);
    // Converts degrees to radians: 90 gives about 1.5708.
    d.angle = static_cast<float>(JsonNumber(o, "angle") * 0.017453289);
    d.distance = Truncate(JsonNumber(o, "offset"));
    d.strength = static_cast<float>(JsonNumber(o, "strength"));
    // inner is optional; when it is absent, d.inner keeps the value it had on entry.
    auto inner = o.find("inner");
    if (inner != o.end()) {
        if (inner->second.is<bool>()) {
            d.inner = inner->second.get<bool>();
        } else {
            Halt(kTypeMismatch);
        }
    }
    // The colour goes through its text form, in which a whole number has no decimals.
    uint32_t colorValue = 0;
    auto color = o.find("color");
    if (color != o.end() && color->second.is<double>()) {
        colorValue = utils::ToInt(color->second.to_str().c_str());
    } else {
        Halt(kTypeMismatch);
    }
    d.color = ColorFromNumber(colorValue);
    // The separate alpha replaces the colour's top byte: 0.5 gives Truncate(128.0) = 128, and the
    // result is clamped to 0..255. A missing alpha reads as 0 and gives a transparent shadow.
    const int alpha = Truncate(JsonNumber(o, "alpha") * 255.0 + 0.5);
    d.color.alpha = static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
}

bool ReadGradient(const picojson::object& o, GradientDescription& d) {
    // anchors is read first, so a missing anchors key is reported even when the arrays are missing
    // too.
    const double anchors = JsonNumber(o, "anchors");
    const picojson::array* ratios = Array(o, "ratios");
    const picojson::array* colors = Array(o, "colors");
    if (ratios == nullptr || colors == nullptr) {
        return false;
    }
    // Truncated toward zero, so anchors 2.9 gives 2 anchors. Entries past count in either array
    // are ignored.
    const int count = Truncate(anchors);
    // The arrays must hold every anchor, and the effect holds at most 256.
    if (count < 1 || count > kMaxGradientAnchors || ratios->size() < static_cast<size_t>(count) ||
        colors->size() < static_cast<size_t>(count)) {
        Halt("Gradient anchors out of range: " + utils::ToString(count));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const picojson::value& r = (*ratios)[i];
        const picojson::value& c = (*colors)[i];
        // A non-number entry is reported but the loop goes on, storing ratio 0 or colour 0 (all
        // channels zero) in its place.
        if (!r.is<double>() || !c.is<double>()) {
            Halt(kTypeMismatch);
        }
        d.ratios[i] = r.is<double>() ? static_cast<float>(r.get<double>()) : 0.0f;
        d.colors[i] = ColorFromNumber(c.is<double>() ? ColorNumber(c.get<double>()) : 0u);
    }
    // count is written only after every anchor is filled; on an early false return d is left
    // untouched.
    d.count = count;
    return true;
}

}  // namespace

// Each byte is sign-extended through int8_t, so bytes from 0x80 up add a negative amount modulo
// 2^32: 0xC3 adds 0xFFFFFFC3. An empty string gives 5381.
uint32_t Djb2(const std::string& text) {
    uint32_t hash = 5381;
    for (char c : text) {
        hash = hash * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    }
    return hash;
}

uint32_t StyleHash(const TextStyle& style, float scale) {
    const uint32_t p = static_cast<uint32_t>(
        RoundedPixelSize(static_cast<double>(style.size) * static_cast<double>(scale)));
    // p is the rounded pixel size of size times scale, and 0 when that size is unusable. The
    // colour here still includes alpha, so styles that differ only in alpha get separate
    // instances.
    uint32_t h = ((p * 80u) ^ (ColorValue(style.color) ^ 5381u)) + p;
    h ^= Djb2(style.face);
    return FoldEffects(h, style.effects);
}

bool FontInstanceKey::operator<(const FontInstanceKey& o) const {
    // styleHash comes first, so most comparisons end there. The remaining fields make the order
    // total, so two styles whose hashes collide still get separate entries.
    return std::tie(styleHash, face, effectsHash, pixelSize, color, effects, scale, spaceWidth) <
           std::tie(o.styleHash, o.face, o.effectsHash, o.pixelSize, o.color, o.effects, o.scale,
                    o.spaceWidth);
}

bool FontInstanceKey::operator==(const FontInstanceKey& o) const {
    // Compares exactly the fields that operator< does, so equality agrees with the map's ordering.
    return std::tie(styleHash, face, effectsHash, pixelSize, color, effects, scale, spaceWidth) ==
           std::tie(o.styleHash, o.face, o.effectsHash, o.pixelSize, o.color, o.effects, o.scale,
                    o.spaceWidth);
}

FontInstanceKey MakeFontInstanceKey(const TextStyle& style, float scale) {
    FontInstanceKey key;
    key.styleHash = StyleHash(style, scale);
    key.face = style.face;
    // Seeded differently from the fold in StyleHash, so the two hashes of the same effect list
    // differ.
    key.effectsHash = FoldEffects(0x64628AF1u, style.effects);
    // Example: size 12 at scale 1.5 gives pixelSize 18, while the instance itself is built with
    // size 12 and the scale kept apart.
    key.pixelSize = RoundedPixelSize(static_cast<double>(style.size) * static_cast<double>(scale));
    key.color = ColorValue(style.color);
    key.effects = style.effects;
    key.scale = scale;
    key.spaceWidth = style.spaceWidth;
    return key;
}

std::string NormalizeFontName(const std::string& name) {
    // Keeps lowercase ASCII letters, digits, '_' and '-', lowercases ASCII capitals, turns spaces
    // into '_' and drops every other byte: "Open Sans.Bold" becomes "open_sansbold".
    std::string out;
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += c;
        } else if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == ' ') {
            out += '_';
        }
    }
    return out;
}

std::unique_ptr<FontReference> LoadFontReference(const std::string& name) {
    WriteDebugMessage("[Font] Attempt to load: " + name + " system=" + "0");
    std::vector<uint8_t> bytes;
    // Tries font/<name>.ttf, then the normalized name, then the default face. bytes is cleared
    // before each retry so that a failed read leaves nothing behind. Only a missing default face
    // is halted on.
    if (!File::ReadFile("font/" + name + ".ttf", bytes)) {
        const std::string normalized = NormalizeFontName(name);
        bytes.clear();
        if (!File::ReadFile("font/" + normalized + ".ttf", bytes)) {
            WriteError("Font file not found: " + normalized + ".ttf");
            bytes.clear();
            if (!File::ReadFile("font/" + _defaultFontName + ".ttf", bytes)) {
                Halt("File not found: " + _defaultFontName + ".ttf");
                return nullptr;
            }
        }
    }
    // An empty file yields no reference, and Open also returns nullptr when FreeType cannot open
    // the bytes as a face.
    if (bytes.empty()) {
        return nullptr;
    }
    return InMemFontReference::Open(std::move(bytes));
}

bool ReadEffectDescription(const std::string& json, EffectDescription& description) {
    // Reset first so that nothing from a previous call survives. A missing or unknown type returns
    // true with the description left as reset.
    description = EffectDescription();
    picojson::value value;
    std::string error;
    try {
        error = picojson::parse(value, json);
    } catch (const std::exception&) {
        // picojson throws for a number that does not fit a double (1e400): the
        // description is as unreadable as a malformed one.
        error = "Number out of range in effect description: " + json;
    }
    if (!error.empty()) {
        Halt(error);
        return false;
    }
    if (!value.is<picojson::object>()) {
        Halt(kTypeMismatch);
        return false;
    }
    const picojson::object& o = value.get<picojson::object>();
    auto type = o.find("type");
    if (type == o.end() || !type->second.is<std::string>()) {
        Halt(kTypeMismatch);
        // Unlike the other failures, this returns true, so the caller goes on building the
        // instance with this description as reset.
        return true;
    }
    const std::string& kind = type->second.get<std::string>();
    if (kind == "shadow") {
        // The kind is set before the fields are read, so a shadow with bad fields still becomes a
        // shadow effect, with its missing values read as 0.
        description.kind = EffectDescription::Shadow;
        ReadShadow(o, description.shadow);
    } else if (kind == "gradient") {
        if (!ReadGradient(o, description.gradient)) {
            return false;
        }
        // Set only after the gradient read succeeds; a failed read returns false, and the caller
        // then drops the whole instance.
        description.kind = EffectDescription::Gradient;
    } else if (kind == "skew") {
        description.kind = EffectDescription::Skew;
        // Converts degrees to radians: 45 gives about 0.785398.
        description.skewAngle = static_cast<float>(JsonNumber(o, "angle") * 3.141592 / 180.0);
    }
    return true;
}

std::unique_ptr<FontEffect> CreateEffect(const EffectDescription& description) {
    // Each factory's raw pointer is wrapped in a unique_ptr, which deletes it when released. None,
    // and any kind not listed, gives nullptr, which the caller skips.
    switch (description.kind) {
        case EffectDescription::Shadow:
            return std::unique_ptr<FontEffect>(CreateDropShadow(description.shadow));
        case EffectDescription::Gradient:
            return std::unique_ptr<FontEffect>(CreateGradientFill(description.gradient));
        case EffectDescription::Skew:
            return std::unique_ptr<FontEffect>(CreateSkew(description.skewAngle));
        case EffectDescription::None:
            break;
    }
    return nullptr;
}

// Runs the checks and looks up the cache, then builds the reference (loaded once per face name),
// the instance, its colour and space width, and the effects in style order. Every nullptr return
// leaves nothing cached, so a failing style is rebuilt on each call.
FontInstance* GetFontInstance(const TextStyle& style) {
    const float scale = style.scale;
    // Checked before the key is made: NaN in the key would break the cache's order.
    if (!UsableSize(style)) {
        WriteWarning("No font for size " + utils::ToString(style.size) + " at scale " +
                     utils::ToString(scale) + " and space width " +
                     utils::ToString(style.spaceWidth));
        return nullptr;
    }
    FontInstanceKey key = MakeFontInstanceKey(style, scale);
    auto& instances = FontInstances();
    auto found = instances.find(key);
    if (found != instances.end()) {
        return found->second.instance.get();
    }
    // Faces named System.* never get cached, so every such style reaches this check after a cache
    // miss. compare(0, 7, ...) is defined for names shorter than seven characters, and for them
    // the comparison just fails to match.
    if (style.face.compare(0, 7, "System.") == 0) {
        Halt("System fonts doesn't supported on platform");
        return nullptr;
    }
    auto& references = FontReferences();
    auto ref = references.find(style.face);
    if (ref == references.end()) {
        // A reference is stored only when loading succeeds; a failed load is tried again on the
        // next call.
        std::unique_ptr<FontReference> loaded = LoadFontReference(style.face);
        if (!loaded) {
            return nullptr;
        }
        ref = references.emplace(style.face, std::move(loaded)).first;
    }
    CachedInstance cached;
    // Built with the unscaled size, rounded; the scale is passed separately and becomes part of
    // the instance's render scale.
    cached.instance.reset(
        new CFontInstanceFreeType(ref->second.get(), RoundedPixelSize(style.size), scale));
    Color opaque = style.color;
    // The instance always draws opaque; alpha survives only in the key.
    opaque.alpha = 255;
    cached.instance->SetColor(opaque);
    cached.instance->SetSpaceWidthFactor(style.spaceWidth);
    for (const std::string& text : style.effects) {
        EffectDescription description;
        // Returning here destroys cached, and with it the instance and any effects made so far, so
        // nothing is stored.
        if (!ReadEffectDescription(text, description)) {
            return nullptr;
        }
        std::unique_ptr<FontEffect> effect = CreateEffect(description);
        if (effect) {
            // The instance gets the raw pointer before the unique_ptr moves into cached.effects.
            // Moving a unique_ptr keeps the object's address, so the pointer stays valid.
            cached.instance->AddEffect(effect.get());
            cached.effects.push_back(std::move(effect));
        }
    }
    // Read before the move: cached is moved from, but the pointer names the same object that the
    // map then owns.
    FontInstance* result = cached.instance.get();
    instances.emplace(std::move(key), std::move(cached));
    return result;
}

}  // namespace freetype

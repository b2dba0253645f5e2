// A parameter curve of a particle system: keys over the particle's normalised age
// (0 at birth, 1 at death), each giving a range of values and of slopes. At a
// particle's birth the curve becomes a concrete spline for that particle by choosing
// a point inside every key's range.
//
// Depends on the key spline and the random generator.
#pragma once

#include <cstddef>
#include <vector>

#include "Spline/KeySpline.h"

namespace IO {
class BinaryReader;
}
namespace rapidxml {
template <class Ch>
class xml_node;
}

class ParticleParam {
public:
    struct Key {
        float time = 0.0f;
        float valueLower = 0.0f;
        float valueUpper = 0.0f;
        float lgradLower = 0.0f;  // slope arriving at the key
        float lgradUpper = 0.0f;
        float rgradLower = 0.0f;  // slope leaving the key
        float rgradUpper = 0.0f;
        bool fixedGrad = false;  // the slopes are used as given
    };

    // Rebuilds the spline with random variation and returns its value at age 0; a
    // curve without keys gives 0 and leaves the spline as it is.
    float Instantiate(KeySpline& spline) const;

    size_t GetMemoryInUse() const;

    // From a "Param" element; null gives the flat curve of two zero keys at 0 and 1.
    void LoadXml(const rapidxml::xml_node<char>* param);
    // From a binary curve record; throws when the record is cut short.
    void LoadBinary(IO::BinaryReader& reader);

    std::vector<Key> keys;  // in file order, not sorted
    bool similar = false;   // all keys of one particle take the same fraction
    float factor = 1.0f;    // multiplies values and slopes (degrees to radians for angles)
    float removal = 0.0f;   // added to every key value before the factor

private:
    bool IsConstant() const;
    void AddKey(KeySpline& spline, const Key& key, float u) const;
};

// The base of GPU objects that own GL names outside the texture system. While
// alive such an object is registered with the render device; after a lost context
// it forgets its GL names (OnContextLost) and may rebuild itself (Restore).
#pragma once

#include <cstdint>

class RestorableObject {
public:
    virtual ~RestorableObject() = default;
    virtual void OnContextLost() = 0;
    virtual void Restore() {}

    bool IsLost() const { return _lost != 0; }

protected:
    // Set when the context was lost while the object held a GL name.
    uint8_t _lost = 0;
};

namespace Render {

// Add the object to, and remove it from, the render device's registry.
void RegisterDeviceObject(RestorableObject* object);
void UnregisterDeviceObject(RestorableObject* object);

}  // namespace Render

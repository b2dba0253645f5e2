// A GL element buffer of 16-bit indices. Lives registered with the render device;
// after a lost context it forgets its name and must be created and filled again.
// Main thread only. Depends on RestorableObject and RefCounter.
#pragma once

#include <cstdint>

#include "RefCounter.h"
#include "Render/RestorableObject.h"

namespace Render {

class IndexBuffer : public RestorableObject, public virtual RefCounter {
public:
    IndexBuffer();
    ~IndexBuffer() override;
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;

    void Create();
    // Sizes the buffer to count indices, from data or (null) left unfilled.
    void SetData(int count, const uint16_t* data, bool dynamic);
    void Bind();
    void Unbind();
    void Release();
    bool IsValid() const;

    void OnContextLost() override;

    unsigned GetHandle() const { return _buffer; }
    int GetSize() const { return _size; }

private:
    unsigned _buffer = 0;
    int32_t _size = 0;
};

}  // namespace Render

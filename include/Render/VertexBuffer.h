// A GL array buffer of vertices laid out by a vertex declaration. Lives registered
// with the render device; after a lost context it forgets its name and must be
// created and filled again. Main thread only.
// Depends on RestorableObject and the vertex declarations.
#pragma once

#include <cstdint>

#include "Render/RestorableObject.h"
#include "Render/VertexDeclaration.h"

namespace Render {

class VertexBuffer : public RestorableObject {
public:
    VertexBuffer();
    ~VertexBuffer() override;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    // Makes a new GL buffer for vertices of decl (the declaration is not owned).
    void Create(VertexDeclaration decl);
    // Sizes the buffer to count vertices, from data or (null) left unfilled.
    void SetData(int count, const void* data, bool dynamic);
    // Rewrites count vertices from the first one on.
    void SetSubData(int first, int count, const void* data);
    void Bind();
    void Unbind();
    void Release();
    bool IsValid() const;

    void OnContextLost() override;

    unsigned GetHandle() const { return _buffer; }
    int GetSize() const { return _size; }
    // How many times SetData and SetSubData have written vertices.
    uint32_t GetWriteCount() const { return _writes; }
    // How many times SetData has given the buffer storage (each time the driver
    // allocates it anew); SetSubData writes into the storage there is.
    uint32_t GetStorageCount() const { return _storages; }
    VertexDeclaration GetDeclaration() const { return decl; }

private:
    unsigned _buffer = 0;
    int32_t _size = 0;
    uint32_t _writes = 0;
    uint32_t _storages = 0;
    VertexDeclaration decl = nullptr;
};

}  // namespace Render

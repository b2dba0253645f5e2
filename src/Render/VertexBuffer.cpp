// GL array buffers of vertices. Depends on the render device's registry.
#include "Render/VertexBuffer.h"

#include <GLES2/gl2.h>

#include "Utils/Checks.h"

namespace Render {

VertexBuffer::VertexBuffer() {
    // Every buffer is registered with the device's registry for its whole lifetime, which lets
    // OnContextLost reach it.
    RegisterDeviceObject(this);
}

VertexBuffer::~VertexBuffer() {
    // The GL buffer is deleted before the object leaves the registry.
    Release();
    UnregisterDeviceObject(this);
}

void VertexBuffer::Create(VertexDeclaration decl) {
    Release();
    Assert2(decl && decl->stride, "Invalid vertex declaration");
    this->decl = decl;
    GLuint name = 0;
    glGenBuffers(1, &name);
    _buffer = name;
    // Binding here makes the generated name a buffer object, so IsValid's glIsBuffer check holds
    // before any data is set.
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    _lost = 0;
}

void VertexBuffer::SetData(int count, const void* data, bool dynamic) {
    Assert(IsValid());
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    // _size is recorded even when the size checks below return early.
    _size = count;
    // Without a usable declaration no bytes are asked for, rather than a made-up size.
    const int stride = decl != nullptr ? decl->stride : 0;
    if (count < 0 || stride <= 0) {
        return;
    }
    // The byte size is computed in GLsizeiptr, so it cannot overflow int: 1000 vertices with a
    // 24-byte stride ask for 24000 bytes. Dynamic data gets stream usage, other data static usage.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * stride, data,
                 dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    ++_writes;
    // _storages counts only full stores, while _writes also counts SetSubData.
    ++_storages;
}

void VertexBuffer::SetSubData(int first, int count, const void* data) {
    Assert(IsValid());
    Assert2(_size != 0, "Before SetSubData() must call SetData()");
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    const int stride = decl != nullptr ? decl->stride : 0;
    if (first < 0 || count < 0 || stride <= 0) {
        return;
    }
    // The offset and length are both in whole vertices times the stride.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * stride,
                    static_cast<GLsizeiptr>(count) * stride, data);
    ++_writes;
}

void VertexBuffer::Bind() {
    Assert(IsValid());
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
}

void VertexBuffer::Unbind() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VertexBuffer::Release() {
    if (IsValid()) {
        // Only a name GL still knows as a buffer is deleted.
        GLuint name = _buffer;
        glDeleteBuffers(1, &name);
    }
    _buffer = 0;
    _size = 0;
    decl = nullptr;
}

bool VertexBuffer::IsValid() const {
    return _buffer != 0 && glIsBuffer(_buffer) == GL_TRUE;
}

void VertexBuffer::OnContextLost() {
    // A buffer that was never lost and holds no name needs no change.
    if (_lost == 0 && _buffer == 0) {
        return;
    }
    // The name is dropped without glDeleteBuffers, and the object is marked lost until Create runs
    // again.
    _lost = 1;
    _buffer = 0;
    _size = 0;
    decl = nullptr;
}

}  // namespace Render

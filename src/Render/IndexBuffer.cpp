// GL element buffers of 16-bit indices. Depends on the render device's registry.
#include "Render/IndexBuffer.h"

#include <GLES2/gl2.h>

#include "Utils/Checks.h"

namespace Render {

IndexBuffer::IndexBuffer() {
    RegisterDeviceObject(this);
}

IndexBuffer::~IndexBuffer() {
    UnregisterDeviceObject(this);
    Release();
}

// Drops any earlier buffer, then generates and binds a new name. Clearing _lost marks the buffer
// as live in the current context.
void IndexBuffer::Create() {
    Release();
    GLuint name = 0;
    glGenBuffers(1, &name);
    _buffer = name;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffer);
    _lost = 0;
}

void IndexBuffer::SetData(int count, const uint16_t* data, bool dynamic) {
    Assert(IsValid());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffer);
    _size = count;
    if (count < 0) {
        return;
    }
    // Two bytes per 16-bit index; dynamic data is hinted as stream draw.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 2, data,
                 dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

void IndexBuffer::Bind() {
    Assert(IsValid());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffer);
}

void IndexBuffer::Unbind() {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void IndexBuffer::Release() {
    if (IsValid()) {
        GLuint name = _buffer;
        glDeleteBuffers(1, &name);
    }
    _buffer = 0;
    _size = 0;
}

bool IndexBuffer::IsValid() const {
    return _buffer != 0 && glIsBuffer(_buffer) == GL_TRUE;
}

// The name is dropped without glDeleteBuffers because it belonged to the lost context. _lost
// records that this object held a buffer, so a later Create can restore it.
void IndexBuffer::OnContextLost() {
    if (_lost == 0 && _buffer == 0) {
        return;
    }
    _lost = 1;
    _buffer = 0;
    _size = 0;
}

}  // namespace Render

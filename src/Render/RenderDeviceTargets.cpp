// The GLES2 device's render targets: their colour textures and depth and stencil
// renderbuffers with the memory they count, drawing into a target or into an
// uploaded texture through the one scratch framebuffer, and binding a target's
// texture for drawing.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>

#include "Core/Log.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/Target.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

// Sides beyond this would not fit the targets' 16-bit sizes.
constexpr int kLargestTarget = 16384;

// The (format, type) of a target's colour texture.
void TargetFormatOf(uint8_t code, GLenum& format, GLenum& type) {
    switch (code) {
        case EnginePixelType::RGBA8888:
            format = GL_RGBA, type = GL_UNSIGNED_BYTE;
            break;
        case EnginePixelType::RGBA4444:
            format = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4;
            break;
        case EnginePixelType::RGBA5551:
            format = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1;
            break;
        case EnginePixelType::RGB888:
            format = GL_RGB, type = GL_UNSIGNED_BYTE;
            break;
        case EnginePixelType::RGB565:
            format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
            break;
        default:
            WriteWarning("Invalid target format, defaulting to RGBA8888");
            format = GL_RGBA, type = GL_UNSIGNED_BYTE;
            break;
    }
}

// Creates a renderbuffer of the given storage and size, then unbinds the renderbuffer slot so
// later renderbuffer calls cannot change this one. The name is returned even when the storage
// could not be allocated; CreateTargetObjects finds such failures with glGetError.
GLuint MakeRenderbuffer(GLenum storage, int width, int height) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// Acts on whichever framebuffer is bound to GL_FRAMEBUFFER. Passing 0 as the name detaches that
// attachment point, which DetachScratchFramebuffer relies on.
void AttachRenderbuffer(GLenum attachment, GLuint name) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
}

}  // namespace

// A function-local static, so every device shares one stack that is built on first use.
// EnterTargetViewport pushes and LeaveTargetViewport pops, so nested begin/end pairs restore their
// viewports in reverse order.
std::vector<RenderTargetEntry>& RenderTargetStack() {
    static std::vector<RenderTargetEntry> stack;
    return stack;
}

Target* RenderDeviceGLES2::CreateRenderTarget(int width, int height,
                                              const TargetDescription& description) {
    // A side the GL cannot hold would leave a broken texture and a wrong count.
    const int limit =
        _maxTextureSize > 0 ? std::min(_maxTextureSize, kLargestTarget) : kLargestTarget;
    // Example: with _maxTextureSize 4096 the limit is 4096, so a width of 5000 fails the assert
    // and is clamped to 4096. With _maxTextureSize 0 the limit is kLargestTarget.
    const bool sizeFits = width >= 1 && height >= 1 && width <= limit && height <= limit;
    Assert(sizeFits);
    width = std::clamp(width, 1, limit);
    height = std::clamp(height, 1, limit);

    Target* target = new Target(width, height);
    target->_format = description.format;
    // Only the kEmpty bit of the constructor's flags is kept. The depth, stencil and value bits
    // come from the description alone.
    target->_flags =
        uint8_t((target->_flags & Target::kEmpty) | (description.depth ? Target::kDepth : 0) |
                (description.stencil ? Target::kStencil : 0) |
                (description.value != 0 ? Target::kHasValue : 0));
    target->_value = description.value;
    // CreateTargetObjects reads _format and the depth and stencil flags, so these must be set
    // before the call.
    CreateTargetObjects(target);
    // The device's reference, which DeleteRenderTarget gives back.
    intrusive_ptr_add_ref(target);
    // The set records that the device holds a reference, so DeleteRenderTarget can release it at
    // most once.
    _createdTargets.insert(target);
    return target;
}

void RenderDeviceGLES2::CreateTargetObjects(Target* target) {
    const int w = target->_textureWidth * _pixelScale;
    const int h = target->_textureHeight * _pixelScale;
    // A new target counts as empty until BeginRenderTo draws into it and clears this bit.
    target->_flags |= Target::kEmpty;
    target->_colorTexture = 0;
    target->_depthBuffer = 0;
    target->_stencilBuffer = 0;
    target->_filtering = TextureFilter::Linear;
    target->_addressMode = TextureAddress::Clamp;
    // The texture is made with the GL's default wrap mode, not clamp, so both flags force the next
    // ApplySamplerState to write the filter and address mode.
    target->_filteringChanged = true;
    target->_addressModeChanged = true;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    target->_colorTexture = texture;
    // Setting up the texture on the scratch unit leaves the texture bound on the active drawing
    // channel untouched. The glActiveTexture call after the upload returns to that channel.
    SelectScratchUnit();
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    TargetFormatOf(target->_format, format, type);
    // Null data only allocates storage, so the contents are undefined until the target is drawn
    // into.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, type, nullptr);
    // Four bytes a pixel whatever the format.
    const unsigned pixels = unsigned(w) * unsigned(h);
    // Example: a 256x128 texture at pixel scale 2 is 512x256, which is 131072 pixels and is
    // counted as 524288 bytes.
    unsigned bytes = pixels * 4;
    glActiveTexture(GL_TEXTURE0 + _activeChannel);

    const bool depth = target->HasDepth();
    const bool stencil = target->HasStencil();
    if (depth || stencil) {
        // Errors left by earlier calls are not the renderbuffers'.
        ClearGLErrors();
        if (depth && stencil) {
            // A packed buffer holds depth and stencil in one renderbuffer, counted at 4 bytes a
            // pixel. Without the extension, separate 16-bit depth and 8-bit stencil buffers count
            // 2 + 1 bytes a pixel.
            if (HasGLExtension("OES_packed_depth_stencil") ||
                HasGLExtension("GL_EXT_packed_depth_stencil")) {
                target->_depthBuffer = MakeRenderbuffer(GL_DEPTH24_STENCIL8_OES, w, h);
                bytes += pixels * 4;
            } else {
                target->_depthBuffer = MakeRenderbuffer(GL_DEPTH_COMPONENT16, w, h);
                target->_stencilBuffer = MakeRenderbuffer(GL_STENCIL_INDEX8, w, h);
                bytes += pixels * 2 + pixels;
            }
        } else if (depth) {
            target->_depthBuffer = MakeRenderbuffer(GL_DEPTH_COMPONENT16, w, h);
            bytes += pixels * 2;
        } else {
            // A stencil-only target keeps its stencil renderbuffer in _depthBuffer. BeginRenderTo
            // attaches _depthBuffer to the stencil point in that case.
            target->_depthBuffer = MakeRenderbuffer(GL_STENCIL_INDEX8, w, h);
            bytes += pixels;
        }
        // The failure is only reported. The names stay stored and the bytes are still counted, so
        // ReleaseTargetObjects deletes the objects and subtracts the same amount.
        if (glGetError() != GL_NO_ERROR) {
            WriteError("Can't create depth/stencil buffer for render target");
        }
    }
    // The per-target record lets ReleaseTargetObjects subtract exactly what was added here.
    _targetMemory[target] = bytes;
    _textureMemory += bytes;
}

// The caller's pointer is set to null before the reference is released, so the caller never holds
// a pointer the release may have freed.
void RenderDeviceGLES2::DeleteRenderTarget(Target*& target) {
    if (target == nullptr) {
        return;
    }
    Target* deleted = target;
    target = nullptr;
    // Giving the reference back twice would free the target under its other owners.
    const bool deviceHoldsReference = _createdTargets.erase(deleted) == 1;
    Assert(deviceHoldsReference);
    if (deviceHoldsReference) {
        intrusive_ptr_release(deleted);
    }
}

// Frees a target's GL objects and its memory count but keeps the Target object. Objects are
// deleted only while a memory record exists. Because the names are zeroed either way, a second
// call does nothing.
void RenderDeviceGLES2::ReleaseTargetObjects(Target* target) {
    if (target == nullptr) {
        Assert(false);
        return;
    }
    // Drops the current-target pointer so it does not keep pointing at a target whose objects are
    // gone.
    if (_currentTarget == target) {
        _currentTarget = nullptr;
    }
    auto entry = _targetMemory.find(target);
    if (entry != _targetMemory.end()) {
        SubtractTextureMemory(entry->second);
        _targetMemory.erase(entry);
        if (target->_colorTexture != 0) {
            GLuint name = target->_colorTexture;
            glDeleteTextures(1, &name);
        }
        for (unsigned renderbuffer : {target->_depthBuffer, target->_stencilBuffer}) {
            if (renderbuffer != 0) {
                GLuint name = renderbuffer;
                glDeleteRenderbuffers(1, &name);
            }
        }
    }
    target->_colorTexture = 0;
    target->_depthBuffer = 0;
    target->_stencilBuffer = 0;
}

// Binds a target's colour texture for drawing on the given channel, with its pending sampler state
// applied.
void RenderDeviceGLES2::BindTargetTexture(Target* target, int channel, int drawFlags) {
    Assert(channel < MAX_USED_CHANNELS);
    SelectChannel(channel);
    // Clearing _currentTexture stops TransformCurrentUV from applying a previously bound texture's
    // UV scale to this target's coordinates.
    _currentTexture = nullptr;
    if (target == nullptr) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, target->_colorTexture);
    ApplySamplerState(target);
    SelectDrawMode(channel, drawFlags);
}

// Must be paired with EndRenderTo. The viewport is read before anything changes so
// EnterTargetViewport can save it for LeaveTargetViewport.
void RenderDeviceGLES2::BeginRenderTo(Target* target) {
    if (target == nullptr) {
        Assert(false);
        return;
    }
    EnterRenderToTarget(target);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);

    // Every target is drawn through the one scratch framebuffer. Each begin attaches the target's
    // own texture and renderbuffers to it.
    glBindFramebuffer(GL_FRAMEBUFFER, _scratchFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           target->_colorTexture, 0);
    Assert(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE);
    const bool depth = target->HasDepth();
    const bool stencil = target->HasStencil();
    if (depth || stencil) {
        if (depth) {
            if (target->_depthBuffer != 0) {
                AttachRenderbuffer(GL_DEPTH_ATTACHMENT, target->_depthBuffer);
            }
            // Example: a packed depth-stencil target has _stencilBuffer 0, so its _depthBuffer is
            // attached to both points.
            if (stencil) {
                // Without a separate stencil buffer the depth buffer is a packed one.
                AttachRenderbuffer(GL_STENCIL_ATTACHMENT, target->_stencilBuffer != 0
                                                              ? target->_stencilBuffer
                                                              : target->_depthBuffer);
            }
        } else {
            AttachRenderbuffer(GL_STENCIL_ATTACHMENT, target->_depthBuffer);
        }
        const GLenum fbStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        Assert(fbStatus == GL_FRAMEBUFFER_COMPLETE);
    }
    // The target now holds drawn content.
    target->_flags &= uint8_t(~Target::kEmpty);
    _currentTarget = target;
    EnterTargetViewport(IRect(viewport[0], viewport[1], viewport[2], viewport[3]), target->_width,
                        target->_height);
}

// The saved viewport and projection are restored from the stack first. The scratch framebuffer is
// then cleared of the target's objects and the default framebuffer is bound.
void RenderDeviceGLES2::EndRenderTo() {
    LeaveTargetViewport();
    LeaveRenderToTarget();
    DetachScratchFramebuffer();
    _currentTarget = nullptr;
}

// Draws into an uploaded texture with only a colour attachment, with no depth or stencil. There is
// no Target, so EnterRenderToTarget gets null and _currentTarget is left unchanged.
void RenderDeviceGLES2::BeginRenderToColorOnly(Texture* texture) {
    if (texture == nullptr) {
        Assert(false);
        return;
    }
    EnterRenderToTarget(nullptr);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, _scratchFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           texture->GetHandle(), 0);
    Assert(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE);
    EnterTargetViewport(IRect(viewport[0], viewport[1], viewport[2], viewport[3]),
                        texture->GetRectWidth(), texture->GetRectHeight());
}

void RenderDeviceGLES2::EndRenderToColorOnly() {
    LeaveTargetViewport();
    DetachScratchFramebuffer();
    LeaveRenderToTarget();
}

// Saves the caller's viewport, matrix mode and near and far values on the stack. The viewport is
// then sized to the target, the projection matrix is pushed while the caller's matrix mode is
// kept, and an ortho projection covering the target is set. Example: a 320x240 target gets
// viewport 0,0,320,240 and a 320 by 240 ortho projection.
void RenderDeviceGLES2::EnterTargetViewport(const IRect& saved, int width, int height) {
    RenderTargetStack().push_back({saved, _currentMatrixMode, _currentNear, _currentFar});
    SetViewport(0, 0, width, height);
    const MatrixMode kept = _currentMatrixMode;
    SetMatrixMode(MatrixMode::Projection);
    PushMatrix();
    SetMatrixMode(kept);
    SetOrthoProjection(static_cast<float>(width), static_cast<float>(height), _defaultNear,
                       _defaultFar);
}

void RenderDeviceGLES2::LeaveTargetViewport() {
    std::vector<RenderTargetEntry>& stack = RenderTargetStack();
    // An end without a begin has nothing to restore (and is reported by the leave).
    if (stack.empty()) {
        return;
    }
    const RenderTargetEntry entry = stack.back();
    stack.pop_back();
    // Steps run in reverse of EnterTargetViewport. The projection is popped while in projection
    // mode, and the caller's matrix mode is restored last.
    glViewport(entry.viewport.x, entry.viewport.y, entry.viewport.width, entry.viewport.height);
    SetMatrixMode(MatrixMode::Projection);
    PopMatrix();
    _currentNear = entry.zNear;
    _currentFar = entry.zFar;
    SetMatrixMode(entry.matrixMode);
}

// Clears all three attachments so the scratch framebuffer keeps no reference to objects a target
// may later delete. It ends with the default framebuffer 0 bound.
void RenderDeviceGLES2::DetachScratchFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, _scratchFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    AttachRenderbuffer(GL_DEPTH_ATTACHMENT, 0);
    AttachRenderbuffer(GL_STENCIL_ATTACHMENT, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace Render

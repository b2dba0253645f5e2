// The shader-program resource: its parts, define lines and registration with the
// device, reading the source files, and rebuilding from the stored parts.
// Depends on the render device, the virtual file system helpers and the log.
#include "Render/ShaderProgram.h"

#include <exception>

#include "Core/Log.h"
#include "File/FileMethods.h"
#include "IO/Stream.h"
#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"

namespace Render {

namespace {

// The path with the extension added when its file name has none.
std::string WithExtension(const std::string& path, const char* extension) {
    // Only a dot after the last slash counts: "dir.v1/shader" gains the extension, while
    // "a/b.glsl" is kept as it is.
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', nameStart) == std::string::npos) {
        return path + extension;
    }
    return path;
}

// The whole file as text; an error while opening or reading is reported and gives
// an empty text.
std::string ReadSource(const std::string& path) {
    // A null stream gives an empty text without a report. A thrown error has its message passed to
    // Halt, and an empty text follows.
    try {
        IO::StreamPtr stream = File::OpenFile(path, true, true);
        if (!stream) {
            return std::string();
        }
        std::vector<uint8_t> bytes;
        IO::ReadAllBytes(*stream, bytes);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception& e) {
        Halt(e.what());
    }
    return std::string();
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& name) : _name(name) {
    // Each text becomes one "#define" line, kept in this order; the leading space in " LOWP lowp"
    // is kept in the line.
    for (const char* text :
         {"ENGINE_TARGET_WIN32", " LOWP lowp", "MEDIUMP mediump", "HIGHP highp"}) {
        AddDefine(text);
    }
    // The destructor unregisters the object, keeping registration paired with its lifetime.
    RegisterDeviceObject(this);
}

ShaderProgram::~ShaderProgram() {
    UnregisterDeviceObject(this);
}

void ShaderProgram::Begin() {
    device->BeginShader(this);
}

void ShaderProgram::End() {
    device->EndShader(this);
}

void ShaderProgram::SetParts(const std::string& vertexPart, const std::string& fragmentPart,
                             bool sources) {
    // The parts hold source text when sources is true and file paths otherwise; Reload and Rebuild
    // pick their path from this flag.
    _vertexPart = vertexPart;
    _fragmentPart = fragmentPart;
    _sources = sources ? 1 : 0;
}

void ShaderProgram::AddDefine(const std::string& text) {
    // The stored line ends in a newline.
    _defines.push_back("#define " + text + "\n");
}

void ShaderProgram::ReadSources(const std::string& vertexPath, const std::string& fragmentPath,
                                std::string& vertexSource, std::string& fragmentSource) {
    // Both outputs are cleared first, so an empty path or a failed read leaves that source empty.
    vertexSource.clear();
    fragmentSource.clear();
    if (!vertexPath.empty()) {
        const std::string path = WithExtension(Str::NormalizeSlashes(vertexPath), ".vsh");
        WriteDebugMessage("Loading vertex shader: " + path);
        vertexSource = ReadSource(path);
    }
    if (!fragmentPath.empty()) {
        const std::string path = WithExtension(Str::NormalizeSlashes(fragmentPath), ".fsh");
        WriteDebugMessage("Loading pixel shader: " + path);
        fragmentSource = ReadSource(path);
    }
}

bool ShaderProgram::LoadFromFiles(const std::string& vertexPath, const std::string& fragmentPath) {
    // A program that already has a handle is refused through Halt.
    if (GetHandle() != 0) {
        Halt("Shader program already loaded");
        return false;
    }
    std::string vertexSource;
    std::string fragmentSource;
    ReadSources(vertexPath, fragmentPath, vertexSource, fragmentSource);
    // Build is reached even when a read left a source empty.
    return Build(vertexSource, fragmentSource);
}

bool ShaderProgram::Reload() {
    // Source parts are built without the handle check that LoadFromFiles applies to file paths.
    if (_sources != 0) {
        return Build(_vertexPart, _fragmentPart);
    }
    return LoadFromFiles(_vertexPart, _fragmentPart);
}

// Like LoadFromFiles, but it reports failure through error instead of Halt and calls Compile
// instead of Build.
bool ShaderProgram::Rebuild(std::string& error) {
    error.clear();
    if (GetHandle() != 0) {
        error = "Shader program already loaded";
        return false;
    }
    if (_sources != 0) {
        return Compile(_vertexPart, _fragmentPart, error);
    }
    std::string vertexSource;
    std::string fragmentSource;
    ReadSources(_vertexPart, _fragmentPart, vertexSource, fragmentSource);
    return Compile(vertexSource, fragmentSource, error);
}

}  // namespace Render

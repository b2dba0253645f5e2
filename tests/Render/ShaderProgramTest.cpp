// Shader programs on Mesa: define lines, compile and link failures with their logs,
// the uniform and attribute tables, uniform updates, files read through the virtual
// file system, the loader and a lost context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/ShaderProgramLoader.h"
#include "IO/VirtualFileSystem.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"

namespace {

using Render::ShaderProgramGLES2;
using testsupport::DrawFixture;

class ShaderProgramTest : public DrawFixture {};

// This fragment source uses no varyings or uniforms, so it links with any of the vertex sources
// here.
const char* const kRedFragment = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";

TEST_F(ShaderProgramTest, DefineLinesPrecedeEverySource) {
    ShaderProgramGLES2 program("defines");
    // The list is compared element by element, so order and spacing in each line must match
    // exactly.
    const std::vector<std::string> expected = {"#define ENGINE_TARGET_WIN32\n",
                                               "#define  LOWP lowp\n", "#define MEDIUMP mediump\n",
                                               "#define HIGHP highp\n"};
    EXPECT_EQ(program.GetDefines(), expected);
    // AddDefine puts "#define " before the text and a newline after it, and appends the line at
    // the end.
    program.AddDefine("SAMPLES 4");
    EXPECT_EQ(program.GetDefines().back(), "#define SAMPLES 4\n");
    // Sources that use the generated defines compile.
    ASSERT_TRUE(program.Build(R"(attribute HIGHP vec4 a_vertex;
attribute LOWP vec4 a_color;
varying LOWP vec4 v_color;
void main() {
#ifdef ENGINE_TARGET_WIN32
    v_color = a_color * float(SAMPLES) / 4.0;
#endif
    gl_Position = a_vertex;
})",
                              R"(varying LOWP vec4 v_color;
uniform MEDIUMP float u_scale;
void main() { gl_FragColor = v_color * u_scale; })"));
    // The build can succeed only if the SAMPLES define and the precision macros reached both
    // sources, since the sources use them without defining them.
    EXPECT_NE(program.GetHandle(), 0u);
    EXPECT_TRUE(program.IsLoaded());
    EXPECT_TRUE(program.HasUniform("u_scale"));
    // Only whole names match: "u_sc", a prefix of "u_scale", is not found.
    EXPECT_FALSE(program.HasUniform("u_sc"));
    // A second build of a loaded program is refused.
    testsupport::ReportRecorder rec;
    EXPECT_FALSE(program.Build(testsupport::kPlainVertex, kRedFragment));
    EXPECT_TRUE(rec.HasMessage("Shader program already loaded"));
}

TEST_F(ShaderProgramTest, FailuresAreReportedWithTheirLogs) {
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* message;
    };
    const Case cases[] = {
        {"void main() { gl_Position = undeclared; }", kRedFragment,
         "Failed to compile vertex shader: "},
        {testsupport::kPlainVertex, "void main() { gl_FragColor = nothing; }",
         "Failed to compile fragment shader: "},
        // The fragment stage reads a varying the vertex stage never writes.
        {"attribute vec4 a_vertex; void main() { gl_Position = a_vertex; }",
         "precision mediump float; varying vec4 v_missing;\n"
         "void main() { gl_FragColor = v_missing; }",
         "Failed to link shader program: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ShaderProgramGLES2 program;
        testsupport::ReportRecorder rec;
        // A failed build must return false and raise exactly one report.
        EXPECT_FALSE(program.Build(c.vertex, c.fragment));
        ASSERT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().title, "Halt occured");
        const std::string& message = rec.Last().message;
        // rfind with position 0 is a starts-with test, so the message must begin with the case's
        // prefix.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        EXPECT_GT(message.size(), std::string(c.message).size());  // the log follows
        // Nothing usable is left, and the program can be built again.
        EXPECT_EQ(program.GetHandle(), 0u);
        EXPECT_FALSE(program.IsLoaded());
        // A second build on the same object works, so the failure left the object in its unbuilt
        // state.
        EXPECT_TRUE(program.Build(testsupport::kPlainVertex, kRedFragment));
    }
}

TEST_F(ShaderProgramTest, ArrayUniformsAndElementCounts) {
    ShaderProgramGLES2 program;
    ASSERT_TRUE(program.Build(R"(attribute vec4 a_vertex;
attribute float a_indices;
uniform mat4 bones[30];
uniform ivec2 u_pair;
uniform vec3 u_dir;
void main() {
    gl_Position = bones[int(a_indices)] * a_vertex + vec4(vec2(u_pair), 0.0, 0.0) +
                  vec4(u_dir, 0.0);
})",
                              kRedFragment));
    // The array is recorded under its base name; "bones[0]", the form GL may report for an active
    // array, is not looked up.
    ASSERT_TRUE(program.HasUniform("bones"));
    EXPECT_FALSE(program.HasUniform("bones[0]"));
    // The vertex source declares no normal attribute, so Normal has no location, while Indices
    // maps to a_indices.
    EXPECT_EQ(program.AttributeLocation(Render::VertexUsage::Normal), -1);
    EXPECT_NE(program.AttributeLocation(Render::VertexUsage::Indices), -1);
    // GL uniform writes go to the program in use, so it is made current before the setters run.
    glUseProgram(program.GetHandle());

    // 481 is 30 matrices of 16 floats plus one extra float.
    std::vector<float> values(481);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<float>(i);
    }
    // The last element's sixteenth float is values[29 * 16 + 15], that is values[479].
    const GLint last = glGetUniformLocation(program.GetHandle(), "bones[29]");
    float read[16] = {};
    program.SetUniformFloats("bones", values.data(), 480);  // 30 matrices
    glGetUniformfv(program.GetHandle(), last, read);
    EXPECT_EQ(read[15], 479.0f);
    {
        testsupport::ReportRecorder rec;
        values[479] = -1.0f;
        // 481 % 16 is 1, so the call is reported; the read below shows the 480 floats of whole
        // matrices were still written.
        program.SetUniformFloats("bones", values.data(), 481);
        ASSERT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().title, "Invalid parameter");
        EXPECT_EQ(rec.Last().message, "!(size % uniform_size)");
        glGetUniformfv(program.GetHandle(), last, read);
        EXPECT_EQ(read[15], -1.0f);  // the 30 whole matrices were set
    }

    const int32_t pair[2] = {3, -4};
    // An ivec2 takes exactly two ints.
    program.SetUniformInts("u_pair", pair, 2);
    GLint readInts[2] = {};
    glGetUniformiv(program.GetHandle(), glGetUniformLocation(program.GetHandle(), "u_pair"),
                   readInts);
    EXPECT_EQ(readInts[0], 3);
    EXPECT_EQ(readInts[1], -4);
    {
        testsupport::ReportRecorder rec;
        // A name the program lacks is skipped without any report.
        program.SetUniformFloats("u_nothing", values.data(), 3);  // ignored
        EXPECT_EQ(rec.Count(), 0u);
        // Ints sent to a vec3 are refused with a report.
        program.SetUniformInts("u_dir", pair, 3);
        EXPECT_TRUE(rec.HasMessage("Invalid uniform type"));
    }
    // The attribute table: a program without "a_normal" never switches it on.
    const Render::VertexElement decl[] = {
        {Render::VertexUsage::Position, 3, Render::VertexType::Float, false, 16, 0},
        {Render::VertexUsage::Normal, 1, Render::VertexType::Float, false, 16, 12},
        {0, 0, Render::VertexType::Float, false, 0, 0}};
    const float vertex[4] = {};
    // The result is a bit mask of enabled locations, and it holds only Position's bit because the
    // program has no normal attribute.
    const uint32_t enabled = program.EnableAttributes(decl, vertex);
    EXPECT_EQ(enabled, 1u << program.AttributeLocation(Render::VertexUsage::Position));
    // The arrays are switched off again so they do not stay enabled for later draws.
    program.DisableAttributes(decl);
    glUseProgram(0);
}

TEST_F(ShaderProgramTest, UnsupportedUniformTypeIsReportedNotDividedBy) {
    ShaderProgramGLES2 program;
    ASSERT_TRUE(
        program.Build("uniform bool u_flag; attribute vec4 a_vertex;\n"
                      "void main() { gl_Position = u_flag ? a_vertex : vec4(0.0); }",
                      kRedFragment));
    testsupport::ReportRecorder rec;
    const int32_t one = 1;
    // A bool uniform is reported with the numeric GL type appended to "Invalid type ".
    program.SetUniformInts("u_flag", &one, 1);
    EXPECT_TRUE(rec.HasMessage("Invalid type " + std::to_string(GL_BOOL)));
}

// The fixture writes the temporary directory into the virtual file system before each test and
// resets it to "." afterwards, so the relative shader paths in these tests resolve there.
class ShaderFilesTest : public ShaderProgramTest {
protected:
    void SetUp() override {
        ShaderProgramTest::SetUp();
        IO::VirtualFileSystem::Instance().SetWriteDirectory(dir_.Path());
    }
    void TearDown() override {
        IO::VirtualFileSystem::Instance().SetWriteDirectory(".");
        ShaderProgramTest::TearDown();
    }
    testsupport::TempDir dir_;
};

std::string Fragment(const char* colour) {
    return testsupport::SolidFragment(colour);
}

TEST_F(ShaderFilesTest, ExtensionsAreAddedToNamesWithoutOne) {
    dir_.Write("a/b.vsh", testsupport::kPlainVertex);
    dir_.Write("a/b.fsh", Fragment("vec4(1.0)"));
    dir_.Write("a/b.glsl", testsupport::kPlainVertex);
    dir_.Write("a.d/b.vsh", testsupport::kPlainVertex);
    dir_.Write("a.d/b.fsh", Fragment("vec4(1.0)"));
    struct Case {
        const char* vertex;
        const char* fragment;
    };
    const Case cases[] = {
        {"a/b", "a/b"}, {"a/b.glsl", "a/b"}, {"a.d/b", "a.d/b"}, {"a\\b", "a//b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex);
        ShaderProgramGLES2 program;
        EXPECT_TRUE(program.LoadFromFiles(c.vertex, c.fragment));
        EXPECT_NE(program.GetHandle(), 0u);
    }
    // A missing file is reported, and the empty source then fails to build.
    ShaderProgramGLES2 program;
    testsupport::ReportRecorder rec;
    EXPECT_FALSE(program.LoadFromFiles("a/missing", "a/b"));
    // The report names the path after the extension was added.
    EXPECT_TRUE(rec.HasMessage("File not found: a/missing.vsh"));
    EXPECT_EQ(program.GetHandle(), 0u);
}

TEST_F(ShaderFilesTest, LoaderBuildsOnUseAndReleasesAfterIt) {
    dir_.Write("shaders/green.vsh", testsupport::kPlainVertex);
    dir_.Write("shaders/green.fsh", Fragment("vec4(0.0, 1.0, 0.0, 1.0)"));
    boost::intrusive_ptr<ShaderProgramGLES2> program(new ShaderProgramGLES2("green"));
    // With false, the parts are file paths; the lost-context test passes true with source text
    // instead.
    program->SetParts("shaders/green", "shaders/green", false);
    program->SetLoader(new ShaderProgramLoader);
    EXPECT_FALSE(program->IsLoaded());

    // Begun as special shader without a use, it loads at once.
    program->Begin();
    EXPECT_TRUE(program->IsLoaded());
    Background(Color(0, 0, 0));
    DrawQuad(0, 0, 64, 64, Color());
    // Green at the centre shows that the program was built from the files written above.
    ExpectRgb(32, 32, 0, 255, 0, 0);
    program->End();
    // Releasing it drops the GL program, so the handle goes back to 0.
    program->EndUse(ResourceLoadMode::Sync);
    EXPECT_FALSE(program->IsLoaded());
    EXPECT_EQ(program->GetHandle(), 0u);
    EXPECT_EQ(Device().GetCurrentShader(), nullptr);

    // A program whose source does not compile is reported once and stays unloaded.
    dir_.Write("shaders/broken.vsh", "void main() { broken }");
    boost::intrusive_ptr<ShaderProgramGLES2> broken(new ShaderProgramGLES2("broken"));
    broken->SetParts("shaders/broken", "shaders/green", false);
    broken->SetLoader(new ShaderProgramLoader);
    testsupport::ReportRecorder rec;
    // Loading through the loader raises the compile failure as a single report.
    broken->BeginUse(ResourceLoadMode::Sync);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message.rfind("Failed to compile vertex shader: ", 0), 0u);
    EXPECT_FALSE(broken->IsLoaded());
    broken->EndUse(ResourceLoadMode::Sync);
}

TEST_F(ShaderFilesTest, ProgramDescribedByAnElement) {
    dir_.Write("shaders/blur.vsh", testsupport::kPlainVertex);
    dir_.Write("shaders/blur.fsh",
               "void main() {\n#if SAMPLES == 4\n gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
               "#else\n gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n#endif\n}\n");
    std::string xml =
        "<Shaders basePath='shaders'><shader id='blur' vs='blur' ps='blur'>"
        "<define>SAMPLES 4</define></shader><shader id='bare'><define/></shader></Shaders>";
    rapidxml::xml_document<char> document;
    // parse<0> works on the buffer in place, so it is given the string's own mutable characters,
    // which must outlive the document.
    document.parse<0>(&xml[0]);
    boost::intrusive_ptr<Render::ShaderProgram> program(
        Render::CreateShaderProgram(document.first_node()->first_node()));
    ASSERT_TRUE(program);
    EXPECT_EQ(program->GetName(), "blur");
    // The vs and ps names are joined to the parent's basePath.
    EXPECT_EQ(program->GetVertexPart(), "shaders/blur");
    EXPECT_EQ(program->GetFragmentPart(), "shaders/blur");
    const std::vector<std::string>& defines = program->GetDefines();
    // The four default lines plus the element's one make five.
    ASSERT_EQ(defines.size(), 5u);
    EXPECT_EQ(defines[4], "#define SAMPLES 4\n");
    boost::intrusive_ptr<Render::ShaderProgram> bare(
        Render::CreateShaderProgram(document.first_node()->last_node()));
    ASSERT_TRUE(bare);
    // An empty define element still produces a line, and a shader element with no vs attribute
    // gets the bare base path as its vertex part.
    EXPECT_EQ(bare->GetDefines().back(), "#define \n");
    EXPECT_EQ(bare->GetVertexPart(), "shaders");

    // Built by its loader from the files, behind its own defines.
    program->BeginUse(ResourceLoadMode::Sync);
    ASSERT_TRUE(program->IsLoaded());
    program->Begin();
    Background(Color(0, 0, 0));
    DrawQuad(0, 0, 64, 64, Color());
    // Green rather than red shows that the element's SAMPLES 4 define reached the fragment source.
    ExpectRgb(32, 32, 0, 255, 0, 0);
    program->End();
    program->EndUse(ResourceLoadMode::Sync);
}

TEST_F(ShaderProgramTest, LostContextForgetsAndRestoreRebuilds) {
    ShaderProgramGLES2 program;
    // With true, the parts are source text, so Reload builds straight from them without touching
    // any file.
    program.SetParts(testsupport::kPlainVertex, kRedFragment, true);
    EXPECT_TRUE(program.Reload());
    const unsigned handle = program.GetHandle();
    ASSERT_NE(handle, 0u);
    program.OnContextLost();
    EXPECT_TRUE(program.IsLost());
    EXPECT_EQ(program.GetHandle(), 0u);
    // The uniform table is emptied along with the handle, and Restore fills it again.
    EXPECT_FALSE(program.HasUniform("u_modelview"));
    program.Restore();
    EXPECT_FALSE(program.IsLost());
    EXPECT_NE(program.GetHandle(), 0u);
    EXPECT_TRUE(program.HasUniform("u_modelview"));
    glDeleteProgram(handle);  // the "lost" one still exists in this live context

    // A program that never had a GL program is left as it is.
    ShaderProgramGLES2 empty;
    // Without a GL program, the loss does not mark the object lost.
    empty.OnContextLost();
    EXPECT_FALSE(empty.IsLost());
    EXPECT_GT(empty.GetMemoryInUse(), 184);
}

}  // namespace

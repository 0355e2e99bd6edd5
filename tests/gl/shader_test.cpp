/*
 * Constructs the program's Shader from source files written to a temporary folder, under a real GL
 * context, and checks what it prints and what program object it leaves. Where the output matters,
 * standard output is captured around the constructor alone; lines() and reportHeads() then reduce
 * it to a list of report names, because the log text between them depends on the driver. The table
 * runs through missing, empty, uncompilable and unlinkable sources, and the single tests after it
 * look at report wording and length, attached shader objects, uniforms and oversized files.
 */
#include <string>
#include <unistd.h>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "files.h"
#include "gl_context.h"
#include "render/shader.h"

namespace {

// Compared with whole lines, so the spaces at both ends count.
const char* const kSeparator = " -- --------------------------------------------------- -- ";

// mvp contributes to gl_Position, which keeps it an active uniform; the uniform test needs its
// location.
const std::string kGoodVertex = R"(#version 330 core
layout (location = 0) in vec3 aPosition;
uniform mat4 mvp;
out vec3 Colour;
void main() { gl_Position = mvp * vec4(aPosition, 1.0); Colour = aPosition; }
)";
const std::string kGoodFragment = R"(#version 330 core
in vec3 Colour;
out vec4 FragColor;
void main() { FragColor = vec4(Colour, 1.0); }
)";
// A stage without main compiles (it could be one of several) but cannot be linked.
const std::string kUnlinkableFragment = R"(#version 330 core
out vec4 FragColor;
void helper() { FragColor = vec4(1.0); }
)";
// Assigning to an unknown name stops compilation, and the log test searches the driver's message
// for that name.
const std::string kBrokenFragment = "#version 330 core\nvoid main() { undeclared = 1.0; }\n";

// Splits at line breaks and drops them. A closing line break adds no empty entry, but a blank line
// inside is kept: "a\n\nb\n" gives "a", "", "b", and empty text gives an empty list.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without a further line break end is npos, the count exceeds what is left, and substr
        // stops at the end of the text.
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// The report heads in order: "READ", or the type named by each compile or link report.
std::vector<std::string> reportHeads(const std::string& text) {
    std::vector<std::string> heads;
    for (const std::string& l : lines(text)) {
        // rfind with position 0 can match only at the start of the line, so the same words further
        // along a log line are not taken for a report.
        if (l.rfind("ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ", 0) == 0) heads.push_back("READ");
        const std::string compile = "ERROR::SHADER_COMPILATION_ERROR of type: ";
        const std::string link = "ERROR::PROGRAM_LINKING_ERROR of type: ";
        // The rest of the line after the lead is the type: "... of type: VERTEX" becomes "COMPILE
        // VERTEX".
        if (l.rfind(compile, 0) == 0) heads.push_back("COMPILE " + l.substr(compile.size()));
        if (l.rfind(link, 0) == 0) heads.push_back("LINK " + l.substr(link.size()));
    }
    return heads;
}

struct ShaderCase {
    const char* name;
    const char* vertex;    // nullptr: the file is missing
    const char* fragment;  // nullptr: the file is missing
    // What reportHeads must return, in printing order; empty when no report is expected.
    std::vector<std::string> heads;
    bool linked;
};

void PrintTo(const ShaderCase& c, std::ostream* os) { *os << c.name; }

// Through GlTest each case gets a fresh context as well as its parameter.
class ShaderFiles : public GlTest, public ::testing::WithParamInterface<ShaderCase> {};

TEST_P(ShaderFiles, ReportsExactlyWhatFailedInOrder) {
    const ShaderCase& c = GetParam();
    TempDir dir;
    if (c.vertex) dir.write("v.vs", c.vertex);
    if (c.fragment) dir.write("f.glsl", c.fragment);
    testing::internal::CaptureStdout();
    Shader shader(dir.file("v.vs").c_str(), dir.file("f.glsl").c_str());
    // Ends the capture before the first check, so that gtest's own failure messages stay out of
    // the text being examined.
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(reportHeads(out), c.heads) << out;
    GLint linked = 0;
    glGetProgramiv(shader.ProgramId, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked != 0, c.linked);
    // Every compile or link report closes with the separator line and a line break.
    std::size_t separators = 0;
    // Each comparison adds 1 when it holds and 0 otherwise.
    for (const std::string& l : lines(out)) separators += l == kSeparator;
    // A read report has no separator, so a leading READ is subtracted: READ, two COMPILE and one
    // LINK are 4 heads but 3 separators. The test for empty heads comes first because heads[0]
    // needs an element.
    const std::size_t verdicts = c.heads.size() - (!c.heads.empty() && c.heads[0] == "READ");
    EXPECT_EQ(separators, verdicts);
    // back() needs at least one character, and a case may print nothing.
    if (!out.empty()) {
        EXPECT_EQ(out.back(), '\n');
    }
}

// The cases hold bare pointers into the source strings above. Those are constants of this file,
// defined before the table, so the pointers stay valid while the tests run.
INSTANTIATE_TEST_SUITE_P(
    Table, ShaderFiles,
    ::testing::Values(
        ShaderCase{"Good", kGoodVertex.c_str(), kGoodFragment.c_str(), {}, true},
        ShaderCase{"VertexMissing",
                   nullptr,
                   kGoodFragment.c_str(),
                   {"READ", "COMPILE VERTEX", "COMPILE FRAGMENT", "LINK PROGRAM"},
                   false},
        // Both files are opened before either is read, so the vertex source stays empty too.
        ShaderCase{"OnlyFragmentMissing",
                   kGoodVertex.c_str(),
                   nullptr,
                   {"READ", "COMPILE VERTEX", "COMPILE FRAGMENT", "LINK PROGRAM"},
                   false},
        // An empty file is no stream failure: no read message, the empty source fails to compile.
        ShaderCase{"EmptyFragment", kGoodVertex.c_str(), "", {"COMPILE FRAGMENT", "LINK PROGRAM"}, false},
        ShaderCase{"CompileError", kGoodVertex.c_str(), kBrokenFragment.c_str(),
                   {"COMPILE FRAGMENT", "LINK PROGRAM"}, false},
        ShaderCase{"LinkError", kGoodVertex.c_str(), kUnlinkableFragment.c_str(), {"LINK PROGRAM"}, false}),
    [](const ::testing::TestParamInfo<ShaderCase>& info) { return std::string(info.param.name); });

TEST_F(GlTest, ReadFailureNamesTheStreamErrorOnOneLine) {
    TempDir dir;
    testing::internal::CaptureStdout();
    Shader shader(dir.file("none.vs").c_str(), dir.file("none.glsl").c_str());
    const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());
    ASSERT_FALSE(out.empty());
    const std::string lead = "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ";
    ASSERT_EQ(out[0].rfind(lead, 0), 0u);
    // Only the presence of a description is checked, not its wording.
    EXPECT_GT(out[0].size(), lead.size()) << "the stream failure's description follows the lead";
}

TEST_F(GlTest, CompileReportIsLeadTypeLogAndSeparator) {
    TempDir dir;
    dir.write("v.vs", kGoodVertex);
    dir.write("f.glsl", kBrokenFragment);
    testing::internal::CaptureStdout();
    Shader shader(dir.file("v.vs").c_str(), dir.file("f.glsl").c_str());
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string head = "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT\n";
    // Finding the head at position 0 also shows that the good vertex stage reported nothing before
    // it.
    ASSERT_EQ(out.rfind(head, 0), 0u) << out;
    // The pattern includes the line break in front of the separator, so the log cut out below ends
    // before that break.
    const std::size_t end = out.find(std::string("\n") + kSeparator + "\n");
    ASSERT_NE(end, std::string::npos);
    const std::string log = out.substr(head.size(), end - head.size());
    EXPECT_NE(log.find("undeclared"), std::string::npos) << "the driver's log is passed on: " << log;
}

TEST_F(GlTest, LogLongerThanTheBufferIsCutTo1023Characters) {
    std::string source = "#version 330 core\nvoid main() {\n";
    for (int k = 0; k < 200; ++k) source += "  undeclared_name_" + std::to_string(k) + " = 1.0;\n";
    source += "}\n";
    // Compiles the same source directly to learn the driver's full log length. If that were short,
    // the length check at the end would say nothing about cutting.
    GLuint probe = glCreateShader(GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    glShaderSource(probe, 1, &text, nullptr);
    glCompileShader(probe);
    GLint fullLength = 0;
    glGetShaderiv(probe, GL_INFO_LOG_LENGTH, &fullLength);
    ASSERT_GT(fullLength, 1100) << "the fixture must produce a log longer than the buffer";

    TempDir dir;
    dir.write("v.vs", kGoodVertex);
    dir.write("f.glsl", source);
    testing::internal::CaptureStdout();
    Shader shader(dir.file("v.vs").c_str(), dir.file("f.glsl").c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string head = "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT\n";
    ASSERT_EQ(out.rfind(head, 0), 0u);
    const std::size_t end = out.find(std::string("\n") + kSeparator + "\n");
    ASSERT_NE(end, std::string::npos);
    // end is the line break after the log, so the difference is the printed log's length: 1023
    // characters, which with a terminating zero fill 1024 bytes.
    EXPECT_EQ(end - head.size(), 1023u);
}

TEST_F(GlTest, ShaderObjectsAreReleasedIntoTheProgram) {
    TempDir dir;
    dir.write("v.vs", kGoodVertex);
    dir.write("f.glsl", kGoodFragment);
    Shader shader(dir.file("v.vs").c_str(), dir.file("f.glsl").c_str());
    GLuint attached[2] = {0, 0};
    GLsizei count = 0;
    glGetAttachedShaders(shader.ProgramId, 2, &count, attached);
    ASSERT_EQ(count, 2);
    for (GLuint s : attached) {
        GLint flagged = 0;
        // Deleting a shader that is still attached only flags it, and GL frees it once no program
        // holds it. Two attached and flagged objects therefore go away with the program.
        glGetShaderiv(s, GL_DELETE_STATUS, &flagged);
        EXPECT_EQ(flagged, GL_TRUE);
    }
}

TEST_F(GlTest, UniformsReachTheProgramAndUnknownNamesDoNothing) {
    TempDir dir;
    dir.write("v.vs", kGoodVertex);
    dir.write("f.glsl", kGoodFragment);
    Shader shader(dir.file("v.vs").c_str(), dir.file("f.glsl").c_str());
    shader.use();
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);  // a translation: column-major, unchanged
    // Column 0, row 1 is element 1 of the uploaded array; a transposed upload would put it at
    // element 4.
    m[0][1] = 0.5f;
    shader.setMat4("mvp", m);
    float stored[16] = {};
    glGetUniformfv(shader.ProgramId, glGetUniformLocation(shader.ProgramId, "mvp"), stored);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(stored[k], glm::value_ptr(m)[k]) << k;

    // GL gives location -1 for an unknown name and ignores a uniform set there without raising an
    // error.
    shader.setInt("no_such_uniform", 3);
    shader.setMat4("no_such_matrix", m);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

namespace {

// A path naming something that cannot be held as a source (endless, or huge) is reported as a failed read,
// and construction goes on as for a missing file.
TEST_F(GlTest, SourcesTooLargeToHoldAreReportedAsUnreadable) {
    TempDir dir;
    dir.write("v.vs", kGoodVertex);
    // 17u << 20 is 17 MiB, or 17825792 spaces, inside otherwise valid GLSL, so size is the only
    // ground for refusing it.
    dir.write("big.glsl", "#version 330 core\n" + std::string(17u << 20, ' ') + "void main() {}\n");
    // Reading /dev/zero never reaches an end of file, so a reader without a limit would not come
    // back.
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.vs").c_str()), 0);
    struct Case {
        std::string vertex, fragment;
    };
    // The second pair is the telling one: v.vs is a good vertex shader, yet COMPILE VERTEX is
    // expected, because one refused source leaves both stages without text.
    for (const Case& c : {Case{"zero.vs", "big.glsl"}, Case{"v.vs", "big.glsl"}, Case{"zero.vs", "v.vs"}}) {
        testing::internal::CaptureStdout();
        Shader shader(dir.file(c.vertex).c_str(), dir.file(c.fragment).c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reportHeads(out), (std::vector<std::string>{"READ", "COMPILE VERTEX", "COMPILE FRAGMENT",
                                                              "LINK PROGRAM"}))
            << c.vertex << " + " << c.fragment << ": " << out;
        // A program object exists even though linking it failed.
        EXPECT_NE(shader.ProgramId, 0u);
    }
}

}  // namespace

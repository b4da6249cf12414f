/*
 * Compiles shader files again, outside the game, to tell where in a file an error lies.
 * FilesOfFailedShaders picks the names out of a log, and FindShaderErrors makes a context without
 * a window and runs CheckFile on them. CheckFile cuts a file in two with CutPart, compiles and
 * links the parts, and passes the driver's text to AddMessages, which uses the line a part starts
 * on to correct the line numbers. A caller that compiles by itself gets the same cutting and
 * counting from CutShaderFile and AddShaderMessages, in that order; these two need no context.
 */
#include "shader_check.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "outputs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kCompiling[] = "[INFO]: Compiling ";
constexpr const char kFailed[] = "[ERROR]: Failed to Compile Shader";
constexpr const char kNotOpened[] = "[ERROR]: Failed to open shader file: ";
constexpr const char kTagMissing[] = "[ERROR]: Missing ";
constexpr const char kTagMissingFile[] = " shader file: ";

struct Part {
    GLenum type;
    const char* start; // the tags, as the mod cuts the part out of the file
    const char* end;
    const char* name;
};
// The order is relied on: index 0 is the vertex part and 1 the fragment part, in the arrays of
// ShaderParts as well.
constexpr Part kParts[] = {
    {GL_VERTEX_SHADER, "VERTEX_START", "VERTEX_END", "vertex"},
    {GL_FRAGMENT_SHADER, "FRAGMENT_START", "FRAGMENT_END", "fragment"},
};

struct Cut {
    std::string text;
    int firstLine; // the file's line on which the part's text starts (the start tag's)
};

int LineAt(const std::string& text, size_t at)
{
    // Counts the line breaks before the position, so an offset on the first line gives 1.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// The text from right after the first start tag to the first end tag after it; the file ends at
// its first NUL, as the mod reads it as a C string. Without both tags, what is missing goes into
// `missing`.
std::optional<Cut> CutPart(const std::string& file, const Part& part, std::string& missing)
{
    const std::string text = file.substr(0, file.find('\0'));
    const size_t start = text.find(part.start);
    if (start == std::string::npos) {
        missing = std::string(": no ") + part.start + " tag";
        return std::nullopt;
    }
    // Searched from the start tag on, so an end tag that stands earlier in the file does not
    // count.
    const size_t end = text.find(part.end, start);
    if (end == std::string::npos) {
        missing = ", line " + std::to_string(LineAt(text, start)) + ": " + part.start + " has no " +
            part.end + " tag after it";
        return std::nullopt;
    }
    const size_t from = start + strlen(part.start);
    return Cut{text.substr(from, end - from), LineAt(text, start)};
}

std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The length GL reports includes the closing NUL and is 0 when there is no log. At least one
    // zero byte is kept, so the search for '\0' below finds one and an empty log becomes an empty
    // string.
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    text.resize(text.find('\0'));
    return text;
}

// Each line of the driver's message, its "0:12(5):" line count moved to the file's lines.
void AddMessages(const std::string& message, const std::string& path, const std::string& where, int firstLine,
    std::vector<std::string>& errors)
{
    // Matches a line such as "0:12(5): error: ...", with 12 as the first group and the text after
    // the position as the second. Static, so that the pattern is built only once.
    static const std::regex located(R"(^\d+:(\d+)\(\d+\): (.*)$)");
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (line.empty()) continue;
        if (std::regex_match(line, match, located)) {
            const int inFile = firstLine + std::stoi(match[1].str()) - 1;
            errors.push_back(path + ", line " + std::to_string(inFile) + ": " + match[2].str());
        } else {
            // A line without a position is kept whole, with the part or step it came from.
            errors.push_back(path + " (" + where + "): " + line);
        }
    }
}

// `path` is where the file is read, `shown` its name for the user.
void CheckFile(const std::string& path, const std::string& shown, std::vector<std::string>& errors)
{
    std::string file, error;
    if (!ReadWholeFile(path, file, error)) {
        errors.push_back(shown + ": cannot be read: " + error);
        return;
    }
    std::optional<Cut> cuts[2];
    for (int i = 0; i < 2; ++i) {
        std::string missing;
        cuts[i] = CutPart(file, kParts[i], missing);
        // Looks at both parts before giving up, so that tags missing in both are reported
        // together.
        if (!cuts[i]) errors.push_back(shown + missing);
    }
    if (!cuts[0] || !cuts[1]) return;
    GLuint shaders[2] = {0, 0};
    bool compiled = true;
    // Goes on after a failed part, so one check brings the errors of both.
    for (int i = 0; i < 2; ++i) {
        const std::optional<Cut>& cut = cuts[i];
        shaders[i] = glCreateShader(kParts[i].type);
        const char* source = cut->text.c_str();
        glShaderSource(shaders[i], 1, &source, nullptr);
        glCompileShader(shaders[i]);
        GLint status = GL_FALSE;
        glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        if (status != GL_TRUE) {
            compiled = false;
            AddMessages(InfoLog(shaders[i], false), shown, std::string(kParts[i].name) + " part",
                cut->firstLine, errors);
        }
    }
    // Linking parts that did not compile would only add a second error that follows from the
    // first.
    if (compiled) {
        const GLuint program = glCreateProgram();
        for (GLuint shader : shaders) glAttachShader(program, shader);
        glLinkProgram(program);
        GLint status = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        // A link message belongs to neither part; a first line of 1 leaves its numbers as they
        // are.
        if (status != GL_TRUE) AddMessages(InfoLog(program, true), shown, "linking", 1, errors);
        glDeleteProgram(program);
    }
    // The program is gone by now, so nothing holds on to the shaders and they are freed at once.
    for (GLuint shader : shaders) glDeleteShader(shader);
}

} // namespace

std::vector<std::string> FilesOfFailedShaders(const std::string& log)
{
    std::vector<std::string> files;
    // Looked up in the whole log beforehand, because the failure line names no file and can come
    // after the lines that do.
    const bool compileFailed = log.find(kFailed) != std::string::npos;
    // Keeps the order of the log and drops repeats, so a file compiled several times is checked
    // once.
    const auto add = [&files](const std::string& file) {
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    };
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests whether the line starts with the prefix; the rest of the
        // line is the file's name.
        if (compileFailed && line.rfind(kCompiling, 0) == 0) add(line.substr(strlen(kCompiling)));
        if (line.rfind(kNotOpened, 0) == 0) add(line.substr(strlen(kNotOpened)));
        const size_t file = line.find(kTagMissingFile);
        // What is missing stands between the two fixed texts, so both have to be found; the name
        // follows the second.
        if (line.rfind(kTagMissing, 0) == 0 && file != std::string::npos)
            add(line.substr(file + strlen(kTagMissingFile)));
    }
    return files;
}

// Takes over the calling thread's current OpenGL ES context and leaves it with none. The result
// tells whether the files could be checked; what was found is in `errors`.
bool FindShaderErrors(const std::string& folder, const std::string& shown,
    const std::vector<std::string>& files, std::vector<std::string>& errors, std::string& error)
{
    // An extension function has to be fetched at run time; a null result ends up as the missing
    // display below.
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    const EGLDisplay display = getPlatformDisplay != nullptr
        ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
        : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        error = "no surfaceless EGL display";
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = EGL_NO_CONTEXT;
    if (eglBindAPI(EGL_OPENGL_ES_API) == EGL_TRUE)
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    // No surface is needed, as shaders are only compiled and linked here and nothing is drawn.
    const bool current = context != EGL_NO_CONTEXT &&
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    if (current) {
        for (const std::string& file : files) CheckFile(folder + "/" + file, shown + "/" + file, errors);
        // Released first, since EGL puts off destroying a context for as long as it is current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
        error = "cannot make an OpenGL ES 3 context";
    }
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    // Ends the display for the whole process, not just for this function, so other code must not
    // be using the same one.
    eglTerminate(display);
    return current;
}

bool CutShaderFile(const std::string& file, ShaderParts& parts, std::string& missing)
{
    for (int i = 0; i < 2; ++i) {
        const std::optional<Cut> cut = CutPart(file, kParts[i], missing);
        // Stops at the first part that cannot be cut, so after false `parts` may be half filled.
        if (!cut) return false;
        parts.text[i] = cut->text;
        parts.firstLine[i] = cut->firstLine;
    }
    return true;
}

void AddShaderMessages(const std::string& message, const std::string& shown, const ShaderParts& parts,
    const std::string& step, std::vector<std::string>& errors)
{
    for (int i = 0; i < 2; ++i) {
        if (step != kParts[i].name) continue;
        AddMessages(message, shown, step + " part", parts.firstLine[i], errors);
        return;
    }
    AddMessages(message, shown, step, 1, errors);
}

std::string ShownShaderFolder(const std::string& given, const std::string& repository)
{
    std::error_code code;
    fs::path shown = given;
    if (shown.empty()) {
        // The repository's folder, from here when it lies below, else in full.
        const fs::path real = fs::canonical(repository, code);
        const fs::path below = real.lexically_relative(fs::current_path(code));
        // From /a, the folder /a/b/shaders is shown as b/shaders; from /a/c the relative path
        // would be ../b/shaders, so it is shown in full.
        shown = below.empty() || *below.begin() == ".." ? real : below;
    }
    // Normalizing keeps a trailing '/', which the loop takes off; the size check leaves the root
    // "/" as it is.
    std::string text = shown.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

/*
 * Implements the filter family. ShaderVideoFilter builds its program lazily on first bind and
 * records the quad's attribute layout, in a vertex array object when the context is ES 3 or newer.
 * On every bind it uploads the matrix and calls the subclass's didBind hook. Each concrete filter
 * supplies its shader sources, the uniform and attribute names they use, and optional hooks for
 * extra uniforms or textures; the shared macros generate the empty ones. All GL calls here need
 * the mixer's context current.
 */
#include "RtmpLivePushSDK/livecore/filters/VideoFilters.h"

#include "RtmpLivePushSDK/livecore/filters/FilterFactory.h"
#include "platform/base/Log.h"
#include "platform/media/GLContext.h"

#include <GLES3/gl3.h>

#include <glm/gtc/type_ptr.hpp>

#include <vector>

namespace livecore::filters {

namespace {

// Vertex array objects are core only from ES 3, so an API of 3 or above is required; with no
// current context the answer is false.
bool hasVertexArrays() {
    auto* ctx = media::GLContext::current();
    return ctx && ctx->api() >= 3;
}

// Default-name vertex stage: positions are transformed by the matrix and texture coordinates are
// passed through unchanged.
constexpr const char* kBasicVertex = R"(
attribute vec2 aPos;
attribute vec2 aCoord;
varying vec2 vCoord;
uniform mat4 uMat;
void main(void) {
    gl_Position = uMat * vec4(aPos, 0.0, 1.0);
    vCoord = aCoord;
}
)";

// The same vertex stage, under the names the beauty and antique fragment shaders expect.
constexpr const char* kPositionVertex = R"(
attribute vec2 aPos;
attribute vec2 texCoordinate;
varying highp vec2 textureCoordinate;
uniform mat4 position;
void main(void) {
    gl_Position = position * vec4(aPos, 0.0, 1.0);
    textureCoordinate = texCoordinate;
}
)";

// In Names order: matrix, sampler, position, texture coordinate.
const ShaderVideoFilter::Names kPositionNames{"position", "inputImageTexture", "aPos", "texCoordinate"};

template <typename F>
void registerClass() {
    // Each creator allocates a new instance, and the factory that calls it takes ownership.
    FilterFactory::registerCreator(F::kName, [] { return new F(); });
}

} // namespace

ShaderVideoFilter::~ShaderVideoFilter() {
    // Deleted with the mixer's factory, on the mixer's queue with its context current; nothing to do without one.
    if (!media::GLContext::current()) return;
    // Each delete is matched by a count decrement, as each creation added one.
    if (program_) {
        glDeleteProgram(program_);
        media::glObjectCountAdd(-1);
    }
    if (vertexArray_) {
        glDeleteVertexArrays(1, &vertexArray_);
        media::glObjectCountAdd(-1);
    }
}

// GL answers -1 for a name the program lacks, and uniform calls at location -1 are ignored.
int ShaderVideoFilter::uniform(const char* name) const { return glGetUniformLocation(program_, name); }

// Order matters here. The vertex array is bound before setAttributes so that the layout is stored
// in it. glUseProgram comes before the sampler uniform because uniforms are set on the current
// program. The sampler is fixed to unit 0 once, here.
void ShaderVideoFilter::initialize() {
    if (initialized_) return;
    const std::string filterName = name();
    program_ = media::buildProgram(vertexShaderSource(), fragmentShaderSource(), filterName);
    if (hasVertexArrays()) {
        glGenVertexArrays(1, &vertexArray_);
        media::glObjectCountAdd(1);
        glBindVertexArray(vertexArray_);
    }
    const Names n = names();
    matrixLocation_ = glGetUniformLocation(program_, n.matrix);
    positionLocation_ = glGetAttribLocation(program_, n.position);
    texCoordLocation_ = glGetAttribLocation(program_, n.texCoord);
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, n.sampler), 0);
    setAttributes();
    didInitialize();
    initialized_ = true;
}

// The offsets are into whatever buffer is bound to GL_ARRAY_BUFFER at the time of the call.
void ShaderVideoFilter::setAttributes() {
    // Read from the quad bound as the array buffer: (x, y, u, v) floats, stride 16.
    if (positionLocation_ >= 0) {
        glEnableVertexAttribArray(GLuint(positionLocation_));
        glVertexAttribPointer(GLuint(positionLocation_), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
    }
    if (texCoordLocation_ >= 0) {
        glEnableVertexAttribArray(GLuint(texCoordLocation_));
        // Texture coordinates start at byte 8, just after the two position floats.
        glVertexAttribPointer(GLuint(texCoordLocation_), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    }
}

// The first bind builds the program; after that come the program, then the vertex array or
// attribute layout, then the matrix and the hook. The matrix is uploaded on every call because
// each source draws with its own.
void ShaderVideoFilter::bind() {
    if (!bound_) {
        if (!initialized_) initialize();
        glUseProgram(program_);
        if (vertexArray_) glBindVertexArray(vertexArray_);
        else setAttributes();  // no vertex arrays in an ES 2 context
    }
    glUniformMatrix4fv(matrixLocation_, 1, GL_FALSE, glm::value_ptr(matrix));
    didBind();
}

bool ShaderVideoFilter::readsSourceAtItsPixel() {
    if (perPixel_ < 0) {
        // Fisheye bends the coordinate and beauty reads neighbours; antique's curve is a texture of its own.
        const std::string n = name();
        // Cached as 0 or 1 after the first call, so the name comparisons run once per instance.
        perPixel_ = n == BasicVideoFilterBGRA::kName || n == BasicVideoFilterBGRAinYUVAout::kName ||
                    n == GrayscaleVideoFilter::kName || n == InvertColorsVideoFilter::kName ||
                    n == SepiaVideoFilter::kName || n == AntiqueVideoFilter::kName;
    }
    return perPixel_ == 1;
}

// ---- the family ----

#define LIVECORE_BASIC_NAMES(Class) \
    ShaderVideoFilter::Names Class::names() const { return ShaderVideoFilter::names(); }
// Filters with no extra uniforms get empty hooks and a default destructor.
#define LIVECORE_NO_HOOKS(Class)       \
    void Class::didInitialize() {}     \
    void Class::didBind() {}           \
    Class::~Class() = default;
#define LIVECORE_REGISTER(Class) \
    void Class::registerFilter() { registerClass<Class>(); }

LIVECORE_BASIC_NAMES(BasicVideoFilterBGRA)
LIVECORE_NO_HOOKS(BasicVideoFilterBGRA)
LIVECORE_REGISTER(BasicVideoFilterBGRA)
const char* BasicVideoFilterBGRA::vertexShaderSource() { return kBasicVertex; }
const char* BasicVideoFilterBGRA::fragmentShaderSource() {
    return R"(
precision mediump float;
varying vec2 vCoord;
uniform sampler2D uTex0;
void main(void) {
    gl_FragColor = texture2D(uTex0, vCoord);
}
)";
}

LIVECORE_BASIC_NAMES(BasicVideoFilterBGRAinYUVAout)
LIVECORE_NO_HOOKS(BasicVideoFilterBGRAinYUVAout)
LIVECORE_REGISTER(BasicVideoFilterBGRAinYUVAout)
const char* BasicVideoFilterBGRAinYUVAout::vertexShaderSource() { return kBasicVertex; }
// Texel times matrix, so each output channel is the dot product of the colour with one column. The
// first column gives 0.257 R + 0.504 G + 0.098 B + 0.0625 A, e.g. 0.9215 for opaque white; the
// last column passes alpha through unchanged.
const char* BasicVideoFilterBGRAinYUVAout::fragmentShaderSource() {
    return R"(
precision mediump float;
varying vec2 vCoord;
uniform sampler2D uTex0;
const mat4 RGBtoYUV = mat4(0.257,  0.439, -0.148, 0.0,
                           0.504, -0.368, -0.291, 0.0,
                           0.098, -0.071,  0.439, 0.0,
                           0.0625, 0.500,  0.500, 1.0);
void main(void) {
    gl_FragColor = texture2D(uTex0, vCoord) * RGBtoYUV;
}
)";
}

LIVECORE_BASIC_NAMES(GrayscaleVideoFilter)
LIVECORE_NO_HOOKS(GrayscaleVideoFilter)
LIVECORE_REGISTER(GrayscaleVideoFilter)
const char* GrayscaleVideoFilter::vertexShaderSource() { return kBasicVertex; }
// For example, pure red becomes a grey of 0.299.
const char* GrayscaleVideoFilter::fragmentShaderSource() {
    // Luminance, so saturated red, green and blue come out as greys instead of black.
    return R"(
precision mediump float;
varying vec2 vCoord;
uniform sampler2D uTex0;
void main(void) {
    vec4 c = texture2D(uTex0, vCoord);
    float v = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(v, v, v, c.a);
}
)";
}

LIVECORE_BASIC_NAMES(InvertColorsVideoFilter)
LIVECORE_NO_HOOKS(InvertColorsVideoFilter)
LIVECORE_REGISTER(InvertColorsVideoFilter)
const char* InvertColorsVideoFilter::vertexShaderSource() { return kBasicVertex; }
const char* InvertColorsVideoFilter::fragmentShaderSource() {
    return R"(
precision mediump float;
varying vec2 vCoord;
uniform sampler2D uTex0;
void main(void) {
    vec4 c = texture2D(uTex0, vCoord);
    gl_FragColor = vec4(1.0 - c.r, 1.0 - c.g, 1.0 - c.b, c.a);
}
)";
}

LIVECORE_BASIC_NAMES(SepiaVideoFilter)
LIVECORE_NO_HOOKS(SepiaVideoFilter)
LIVECORE_REGISTER(SepiaVideoFilter)
const char* SepiaVideoFilter::vertexShaderSource() { return kBasicVertex; }
// Grey is tinted by (1.2, 1.0, 0.8) and mixed 75% over the original. White gives (1.15, 1.0,
// 0.85), and the framebuffer then clamps red to 1.
const char* SepiaVideoFilter::fragmentShaderSource() {
    return R"(
precision mediump float;
varying vec2 vCoord;
uniform sampler2D uTex0;
void main(void) {
    vec4 c = texture2D(uTex0, vCoord);
    float grey = dot(c.rgb, vec3(0.3, 0.59, 0.11));
    vec3 tone = vec3(1.2, 1.0, 0.8) * grey;
    gl_FragColor = vec4(mix(c.rgb, tone, 0.75), c.a);
}
)";
}

LIVECORE_BASIC_NAMES(FisheyeVideoFilter)
LIVECORE_NO_HOOKS(FisheyeVideoFilter)
LIVECORE_REGISTER(FisheyeVideoFilter)
const char* FisheyeVideoFilter::vertexShaderSource() { return kBasicVertex; }
// Coordinates are measured from the centre. z = sqrt(1 - r²) falls from 1 at the centre to about
// 0.707 at a corner, so the sampling scale k grows toward the edges.
const char* FisheyeVideoFilter::fragmentShaderSource() {
    return R"(
precision mediump float;
varying vec2 vCoord;
uniform sampler2D uTex0;
void main(void) {
    vec2 u = vCoord - vec2(0.5, 0.5);
    float z = sqrt(1.0 - u.x * u.x - u.y * u.y);
    float k = 1.0 / (z * tan(-5.2));
    gl_FragColor = texture2D(uTex0, u * k + vec2(0.5, 0.5));
}
)";
}

ShaderVideoFilter::Names BeautyVideoFilter::names() const { return kPositionNames; }
LIVECORE_REGISTER(BeautyVideoFilter)
BeautyVideoFilter::~BeautyVideoFilter() = default;
// The extra locations are looked up once, after the program is built.
void BeautyVideoFilter::didInitialize() {
    extra_[0] = uniform("singleStepOffset");
    extra_[1] = uniform("params");
}
void BeautyVideoFilter::didBind() {
    // singleStepOffset scales tap offsets of up to 10 in texture coordinates, so dimensions must
    // hold one texel's step for those offsets to count texels. The fixed params are used as
    // follows: the first is the exponent on luminance for the blend weight, the second a gamma on
    // the sharpened colour, the third the soft-light mix and the fourth the saturation mix.
    glUniform2fv(extra_[0], 1, glm::value_ptr(dimensions));
    const GLfloat params[4] = {0.8f, 0.9f, 0.2f, 0.2f};
    glUniform4fv(extra_[1], 1, params);
}
const char* BeautyVideoFilter::vertexShaderSource() { return kPositionVertex; }
// The blur weights add up to the divisor, 62: 22 for the centre, 12 taps at weight 1, 8 at 2 and 4
// at 3 (22 + 12 + 16 + 12). Green minus the blur, plus 0.5, gives a high-pass value, which five
// hard-light passes then steepen.
const char* BeautyVideoFilter::fragmentShaderSource() {
    return R"(
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform vec2 singleStepOffset;
uniform highp vec4 params;
const highp vec3 W = vec3(0.299, 0.587, 0.114);
const mat3 saturateMatrix = mat3(1.1102, -0.0774, -0.0228,
                                 -0.0598, 1.0826, -0.0228,
                                 -0.061, -0.1186, 1.1772);
float g(vec2 offset) { return texture2D(inputImageTexture, textureCoordinate + singleStepOffset * offset).g; }
float hardLight(float h) { return h <= 0.5 ? 2.0 * h * h : 1.0 - 2.0 * (1.0 - h) * (1.0 - h); }
void main(void) {
    vec4 c = texture2D(inputImageTexture, textureCoordinate);
    float sum = c.g * 22.0;
    sum += g(vec2(0.0, -10.0)) + g(vec2(0.0, 10.0)) + g(vec2(-10.0, 0.0)) + g(vec2(10.0, 0.0));
    sum += g(vec2(5.0, -8.0)) + g(vec2(5.0, 8.0)) + g(vec2(-5.0, 8.0)) + g(vec2(-5.0, -8.0));
    sum += g(vec2(8.0, -5.0)) + g(vec2(8.0, 5.0)) + g(vec2(-8.0, 5.0)) + g(vec2(-8.0, -5.0));
    sum += 2.0 * (g(vec2(0.0, -6.0)) + g(vec2(0.0, 6.0)) + g(vec2(6.0, 0.0)) + g(vec2(-6.0, 0.0)));
    sum += 2.0 * (g(vec2(-4.0, -4.0)) + g(vec2(-4.0, 4.0)) + g(vec2(4.0, -4.0)) + g(vec2(4.0, 4.0)));
    sum += 3.0 * (g(vec2(-2.0, -2.0)) + g(vec2(-2.0, 2.0)) + g(vec2(2.0, -2.0)) + g(vec2(2.0, 2.0)));
    float h = c.g - sum / 62.0 + 0.5;
    for (int i = 0; i < 5; ++i) h = hardLight(h);
    float w = pow(dot(c.rgb, W), params.r);
    vec3 s = c.rgb + (c.rgb - vec3(h)) * w * 0.1;
    s = clamp(pow(max(s, vec3(0.0)), vec3(params.g)), 0.0, 1.0);
    vec3 screen = vec3(1.0) - (vec3(1.0) - s) * (vec3(1.0) - c.rgb);
    vec3 lighten = max(s, c.rgb);
    vec3 softLight = 2.0 * c.rgb * s + c.rgb * c.rgb - 2.0 * c.rgb * c.rgb * s;
    vec3 r = mix(c.rgb, screen, w);
    r = mix(r, lighten, w);
    r = mix(r, softLight, params.b);
    vec3 q = saturateMatrix * r;
    r = mix(r, q, params.a);
    gl_FragColor = vec4(r, 1.0);
}
)";
}

ShaderVideoFilter::Names AntiqueVideoFilter::names() const { return kPositionNames; }
LIVECORE_REGISTER(AntiqueVideoFilter)
AntiqueVideoFilter::~AntiqueVideoFilter() {
    // The texture is freed only with a context current, like the base class's objects.
    if (texture_ && media::GLContext::current()) {
        glDeleteTextures(1, &texture_);
        media::glObjectCountAdd(-1);
    }
}
// The previous 2D binding is saved and restored, so building the curve leaves the caller's texture
// bound.
void AntiqueVideoFilter::didInitialize() {
    extra_[0] = uniform("curve");
    // Its own identity tone curve, 256 x 1: red, green, blue and alpha all map x to x.
    std::vector<uint8_t> curve(256 * 4);
    for (int i = 0; i < 256; ++i) curve[i * 4] = curve[i * 4 + 1] = curve[i * 4 + 2] = curve[i * 4 + 3] = uint8_t(i);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &texture_);
    media::glObjectCountAdd(1);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, curve.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}
void AntiqueVideoFilter::didBind() {
    // The curve lives on unit 1; the image stays on unit 0.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Unit 0 is made active again, so later binds of the image land there.
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(extra_[0], 1);
}
const char* AntiqueVideoFilter::vertexShaderSource() { return kPositionVertex; }
// at() maps 0..1 onto texel centres (0.5/256 to 255.5/256), so nearest sampling picks texel
// round(255x). The shader pulls channels 35% toward their mean and passes them through the curve's
// alpha. It then blends in a warm overlay multiply at weight 0.850980, so white ends near (0.983,
// 0.907, 0.793).
const char* AntiqueVideoFilter::fragmentShaderSource() {
    return R"(
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D curve;
float at(float x) { return x * (255.0 / 256.0) + 0.5 / 256.0; }
void main(void) {
    vec4 c = texture2D(inputImageTexture, textureCoordinate);
    float r = texture2D(curve, vec2(at(c.r), 0.0)).r;
    float g = texture2D(curve, vec2(at(c.g), 0.0)).g;
    float b = texture2D(curve, vec2(at(c.b), 0.0)).b;
    float m = (r + g + b) / 3.0;
    r = clamp(0.35 * m + 0.65 * r, 0.0, 1.0);
    g = clamp(0.35 * m + 0.65 * g, 0.0, 1.0);
    b = clamp(0.35 * m + 0.65 * b, 0.0, 1.0);
    r = texture2D(curve, vec2(at(r), 0.0)).a;
    g = texture2D(curve, vec2(at(g), 0.0)).a;
    b = texture2D(curve, vec2(at(b), 0.0)).a;
    vec4 base = vec4(r, g, b, 1.0);
    vec4 overlay = vec4(250.0 / 255.0, 227.0 / 255.0, 193.0 / 255.0, 1.0);
    vec4 t = overlay * base;
    vec4 result = (t - base) * 0.850980 + base;
    gl_FragColor = vec4(result.rgb, 1.0);
}
)";
}

} // namespace livecore::filters

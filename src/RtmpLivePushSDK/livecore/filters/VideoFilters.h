#pragma once
// The mixer's filters: GPU programs that draw one source's quad with its matrix. Each is registered under its
// name at start-up; the mixer's factory makes one instance per name.
#include "RtmpLivePushSDK/livecore/Interfaces.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <string>

namespace livecore::filters {

// What every filter shares: program building (logging compile and link failures), the quad's attribute layout,
// the matrix uniform, and the image sampler on unit 0.
class ShaderVideoFilter : public IVideoFilter {
public:
    ~ShaderVideoFilter() override;
    void initialize() override;
    bool isInitialized() const override { return initialized_; }
    void bind() override;
    void unbind() override { bound_ = false; }

    glm::mat4 matrix{1.f};
    glm::vec2 dimensions{1.f, 1.f};
    unsigned program() const { return program_; }
    // True when the fragment stage reads the source image once, at the pixel's own texture coordinate. Drawn one
    // texel per pixel, nearest sampling then gives exactly what linear sampling would, for far less rasterising.
    bool readsSourceAtItsPixel();

    struct Names {
        const char* matrix;
        const char* sampler;
        const char* position;
        const char* texCoord;
    };

protected:
    virtual Names names() const { return {"uMat", "uTex0", "aPos", "aCoord"}; }
    virtual void didInitialize() {}
    virtual void didBind() {}
    int uniform(const char* name) const;

private:
    void setAttributes();
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
    int matrixLocation_ = -1;
    int positionLocation_ = -1, texCoordLocation_ = -1;
    bool initialized_ = false;
    bool bound_ = false;
    int perPixel_ = -1;  // readsSourceAtItsPixel, once known
};

#define LIVECORE_FILTER(Class, Name)                                   \
    class Class : public ShaderVideoFilter {                           \
    public:                                                            \
        static constexpr const char* kName = Name;                     \
        static void registerFilter();                                  \
        std::string name() override { return kName; }                 \
        const char* vertexShaderSource() override;                     \
        const char* fragmentShaderSource() override;                   \
                                                                       \
    protected:                                                         \
        Names names() const override;                                  \
        void didInitialize() override;                                 \
        void didBind() override;                                       \
                                                                       \
    private:                                                           \
        int extra_[2] = {-1, -1};                                      \
        unsigned texture_ = 0;                                         \
    public:                                                            \
        ~Class() override;                                             \
    };

LIVECORE_FILTER(BasicVideoFilterBGRA, "com.livecore.filters.bgra")
LIVECORE_FILTER(BasicVideoFilterBGRAinYUVAout, "com.livecore.filters.bgra2yuva")
LIVECORE_FILTER(GrayscaleVideoFilter, "com.livecore.filters.grayscale")
LIVECORE_FILTER(InvertColorsVideoFilter, "com.livecore.filters.invertColors")
LIVECORE_FILTER(SepiaVideoFilter, "com.livecore.filters.sepia")
LIVECORE_FILTER(FisheyeVideoFilter, "com.livecore.filters.fisheye")
LIVECORE_FILTER(BeautyVideoFilter, "com.livecore.filters.beauty")
LIVECORE_FILTER(AntiqueVideoFilter, "com.livecore.filters.antique")

#undef LIVECORE_FILTER

} // namespace livecore::filters

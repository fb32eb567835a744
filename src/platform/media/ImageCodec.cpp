/*
 * Decodes PNG and JPEG bytes into packed 8-bit RGBA and encodes RGBA into JPEG. decode picks a
 * decoder by the file's signature bytes. Each decoder reads only the header first and checks the
 * declared size against the decoding budget before any pixel memory is allocated. libpng uses its
 * simplified API, which reports failure through return values. libjpeg reports failure through a
 * longjmp from jpegErrorExit back to the setjmp in the calling function, which then destroys the
 * codec state and returns nothing.
 */
#include "platform/media/ImageCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace media {

namespace {

// A null error pointer means the caller does not want the reason, so the text is dropped.
void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string sizeText(uint64_t width, uint64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// The declared size, before any pixel buffer: empty when it may be decoded, else the reason.
std::string refusalOfSize(uint64_t width, uint64_t height) {
    // Header sizes are compared as uint64_t, so a 32-bit width from a header is never narrowed
    // first. A zero side is refused here because it could never be a picture.
    if (width == 0 || height == 0 || width > uint64_t(ImageCodec::kMaxSide) || height > uint64_t(ImageCodec::kMaxSide))
        return "size " + sizeText(width, height) + " out of range";
    // For example, 8000x8000 needs 256,000,000 bytes, which is over 64 MiB and is refused, while
    // 4000x3000 needs 48,000,000 bytes and passes.
    if (!ImageCodec::fitsDecodingBudget(int64_t(width), int64_t(height)))
        return sizeText(width, height) + " is too large to decode (over " +
               std::to_string(ImageCodec::kMaxDecodedBytes >> 20) + " MiB)";
    return {};
}

std::optional<Image> decodePng(const uint8_t* data, size_t size, std::string* error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    // This reads only the header, so img.width and img.height are known before any pixel buffer
    // exists.
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        setError(error, std::string("PNG: ") + img.message);
        return std::nullopt;
    }
    if (std::string refusal = refusalOfSize(img.width, img.height); !refusal.empty()) {
        // begin_read has allocated libpng state, and a refusal has to release it because
        // finish_read will never run.
        png_image_free(&img);
        setError(error, "PNG: " + refusal);
        return std::nullopt;
    }
    // The output format is set after the header is read, so libpng converts any colour type to
    // RGBA. It must also come before PNG_IMAGE_SIZE, which is computed from it.
    img.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = int(img.width);
    out.height = int(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 asks for packed rows, which matches Image's layout.
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        setError(error, std::string("PNG: ") + img.message);
        png_image_free(&img);
        return std::nullopt;
    }
    return out;
}

struct JpegError {
    // mgr must stay the first member, because jpegErrorExit casts cinfo->err back to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// This replaces the library's default fatal-error handler. It formats the message into the struct,
// then longjmps to the decoder's or encoder's setjmp, and never returns.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// The library fills out a file that ends early with grey and carries on: that is a damaged picture,
// not a whole one. Other warnings (stray bytes the library skips) leave a usable picture.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // A negative level is a warning. Only the warning for a premature end of data becomes an
    // error. Every other message is dropped without output.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(cinfo);
}

std::optional<Image> decodeJpeg(const uint8_t* data, size_t size, std::string* error) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegEmitMessage;
    Image out;  // declared before setjmp so nothing with a destructor is skipped
    // A nonzero return means a longjmp came back from jpegErrorExit. At that point cinfo may hold
    // partial state, which destroy releases.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        setError(error, std::string("JPEG: ") + err.message);
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);
    if (std::string refusal = refusalOfSize(cinfo.image_width, cinfo.image_height); !refusal.empty()) {
        jpeg_destroy_decompress(&cinfo);
        setError(error, "JPEG: " + refusal);
        return std::nullopt;
    }
    // JCS_EXT_RGBA is a libjpeg-turbo extension. It makes the library write four bytes per pixel
    // directly into the Image's layout.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    // The output dimensions are taken after start_decompress, because they are the ones the
    // scanlines are delivered in.
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.rgba.resize(size_t(out.width) * out.height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rgba.data() + size_t(cinfo.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

} // namespace

bool ImageCodec::fitsDecodingBudget(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    return uint64_t(width) * uint64_t(height) * 4 <= kMaxDecodedBytes;
}

std::optional<Image> ImageCodec::decode(const uint8_t* data, size_t size, std::string* error) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG needs its full 8-byte signature. JPEG is recognised by its start-of-image marker
    // followed by another marker byte. Null data, or data too short for either check, falls
    // through to the error.
    if (data && size >= 8 && std::equal(kPng, kPng + 8, data)) return decodePng(data, size, error);
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return decodeJpeg(data, size, error);
    setError(error, "not a PNG or JPEG image");
    return std::nullopt;
}

std::optional<Image> ImageCodec::decodeFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setError(error, "cannot read " + path);
        return std::nullopt;
    }
    // The whole file is read into memory. An empty file reaches decode and fails its signature
    // check.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes.data(), bytes.size(), error);
}

std::vector<uint8_t> ImageCodec::encodeJPEG(const Image& image, int quality) {
    std::vector<uint8_t> result;
    // A buffer shorter than width*height*4 is refused rather than being read past its end.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4)
        return result;
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        // mem was allocated by jpeg_mem_dest with malloc, so it is released with free on the error
        // path as well.
        std::free(mem);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
    jpeg_set_defaults(&cinfo);
    // An out-of-range quality is clamped, so 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // const_cast is needed only because jpeg_write_scanlines takes non-const row pointers.
        // Encoding reads the pixels and does not write them.
        JSAMPROW row = const_cast<uint8_t*>(image.rgba.data()) + size_t(cinfo.next_scanline) * image.width * 4;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    result.assign(mem, mem + memSize);
    std::free(mem);
    return result;
}

} // namespace media

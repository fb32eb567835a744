/*
 * Implements a picker with no real camera or library. viewDidLoad records the controller as the
 * latest picker and builds a black screen with a cancel button and a choose button in the bottom
 * corners, whose taps call cancel and choose. choose hands the delegate either the image set
 * through setOfferedImage or a generated colour ramp, plus a centred square crop when editing is
 * allowed. Camera availability, the offered image and the latest picker live in one file-level
 * state that reset returns to its defaults. resampleImage is a separate bilinear scaler for RGBA
 * images.
 */
#include "platform/kits/ImagePickerController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace kits {

namespace {

// The defaults are: camera present, no picture offered, no latest picker. reset() assigns a fresh
// value of this struct.
struct PickerState {
    bool cameraAvailable = true;
    std::optional<media::Image> offered;
    // Held weakly, so tracking the latest picker does not keep a dismissed one alive.
    std::weak_ptr<ImagePickerController> latest;
};
PickerState& state() {
    static PickerState s;
    return s;
}

// A 640 x 480 colour ramp: something with real pixels when nobody offered a picture.
media::Image generatedImage() {
    // Four bytes per pixel in RGBA order, zero-filled before the loop writes every pixel.
    media::Image image{640, 480, std::vector<uint8_t>(640 * 480 * 4)};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            // Red runs from 0 at x = 0 to 255 at x = 639 (639 * 255 / 639), and green does the
            // same from top to bottom. Blue is fixed at 128 and alpha is opaque.
            p[0] = static_cast<uint8_t>(x * 255 / (image.width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (image.height - 1));
            p[2] = 128;
            p[3] = 255;
        }
    return image;
}

// The centred square, as the editing frame starts.
media::Image centreSquare(const media::Image& image) {
    // Example: for 640 x 480, side is 480, x0 is 80 and y0 is 0, so columns 80-559 of every row
    // are kept.
    const int side = std::min(image.width, image.height);
    const int x0 = (image.width - side) / 2, y0 = (image.height - side) / 2;
    media::Image out{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4)};
    for (int y = 0; y < side; ++y)
        std::copy_n(&image.rgba[(static_cast<size_t>(y0 + y) * image.width + x0) * 4], static_cast<size_t>(side) * 4,
                    &out.rgba[static_cast<size_t>(y) * side * 4]);
    return out;
}

} // namespace

ImagePickerController::ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    // Only the camera depends on the flag; the photo library and the saved album always report
    // available.
    return type != ImagePickerSourceType::Camera || state().cameraAvailable;
}

bool ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice) { return state().cameraAvailable; }

void ImagePickerController::viewDidLoad() {
    // The picker becomes the latest one when its view loads, not when it is constructed.
    state().latest = std::static_pointer_cast<ImagePickerController>(self());
    auto root = view();
    root->setBackgroundColor(ui::Color::black());
    const double width = ui::Screen::mainScreen().width();
    const double height = ui::Screen::mainScreen().height();
    auto cancelButton = ui::Button::withType(ui::ButtonType::System);
    // The buttons are placed from the screen size, not the root view's bounds: 10 points in from
    // the left and right edges, 54 up from the bottom, each 80 x 44.
    cancelButton->setFrame(ui::Rect(10, height - 54, 80, 44));
    cancelButton->setTitle(kCancelTitle, ui::ControlStateNormal);
    cancelButton->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    cancelButton->addTarget(this, &ImagePickerController::cancel, ui::ControlEventTouchUpInside);
    root->addSubview(cancelButton);
    auto chooseButton = ui::Button::withType(ui::ButtonType::System);
    chooseButton->setFrame(ui::Rect(width - 90, height - 54, 80, 44));
    chooseButton->setTitle(kChooseTitle, ui::ControlStateNormal);
    chooseButton->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    chooseButton->addTarget(this, &ImagePickerController::choose, ui::ControlEventTouchUpInside);
    root->addSubview(chooseButton);
}

void ImagePickerController::choose() {
    PickedMedia info;
    // The offered picture is copied, so every choose hands back the same picture until a new one
    // is offered.
    info.originalImage = state().offered ? *state().offered : generatedImage();
    // The crop is skipped when there are no pixels, so an empty offered picture comes back with no
    // editedImage.
    if (allowsEditing_ && !info.originalImage.rgba.empty()) info.editedImage = centreSquare(info.originalImage);
    if (auto* d = delegate_.get()) d->didFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
    if (auto* d = delegate_.get()) d->imagePickerControllerDidCancel(*this);
}

void ImagePickerController::setCameraAvailable(bool available) { state().cameraAvailable = available; }

void ImagePickerController::setOfferedImage(media::Image image) { state().offered = std::move(image); }

std::shared_ptr<ImagePickerController> ImagePickerController::latest() { return state().latest.lock(); }

void ImagePickerController::reset() { state() = PickerState{}; }

media::Image resampleImage(const media::Image& source, int width, int height) {
    media::Image out;
    // Returns an empty image for non-positive sizes, or when the source buffer is shorter than
    // width * height * 4 bytes.
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0 ||
        source.rgba.size() < static_cast<size_t>(source.width) * source.height * 4)
        return out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    // Source pixels per output pixel on each axis.
    const double sx = static_cast<double>(source.width) / width, sy = static_cast<double>(source.height) / height;
    auto at = [&](int x, int y, int c) {
        return source.rgba[(static_cast<size_t>(y) * source.width + x) * 4 + c];
    };
    for (int y = 0; y < height; ++y) {
        // Maps the output pixel's centre into source coordinates, clamped to the image. Example:
        // with source height 4 and output 2, sy is 2, so row 0 samples 0.5 and row 1 samples 2.5,
        // each blending two source rows equally.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, source.height - 1.0);
        // y1 is clamped to the last row, so at the bottom edge both samples come from the same
        // row.
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, source.height - 1);
        const double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, source.width - 1.0);
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, source.width - 1);
            const double wx = fx - x0;
            for (int c = 0; c < 4; ++c) {
                // Blends along x on the two rows, then along y, and rounds to the nearest byte
                // value.
                const double top = at(x0, y0, c) * (1 - wx) + at(x1, y0, c) * wx;
                const double bottom = at(x0, y1, c) * (1 - wx) + at(x1, y1, c) * wx;
                out.rgba[(static_cast<size_t>(y) * width + x) * 4 + c] =
                    static_cast<uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
    return out;
}

} // namespace kits

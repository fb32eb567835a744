#pragma once
// The photo picker and camera: a screen the application presents that hands back the picture the user
// chose (and its square crop when editing is allowed), or reports a cancel. Nothing reads a real
// camera or library: which sources exist and the picture on offer are set by tests and the driver.
#include "platform/media/ImageCodec.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

namespace kits {

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class ImagePickerCameraDevice { Rear = 0, Front = 1 };

class ImagePickerController;

// What the picker hands back: the picture as taken or stored, and the user's crop when editing was allowed.
struct PickedMedia {
    media::Image originalImage;
    std::optional<media::Image> editedImage;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMedia& info) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) {}
};

class ImagePickerController : public ui::ViewController {
public:
    static constexpr const char* kChooseTitle = "选取";
    static constexpr const char* kCancelTitle = "取消";

    ImagePickerController();

    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    static bool isCameraDeviceAvailable(ImagePickerCameraDevice device);

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType t) { sourceType_ = t; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool e) { allowsEditing_ = e; }
    void setDelegate(ui::Weak<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }

    // The user's choice ("选取" and "取消" on the picker's view do the same).
    void choose();
    void cancel();

    void viewDidLoad() override;

    // Tests and the driver: whether the device has a camera (library always there), the picture on
    // offer (a generated one when none is set), and the most recent picker shown.
    static void setCameraAvailable(bool available);
    static void setOfferedImage(media::Image image);
    static std::shared_ptr<ImagePickerController> latest();
    static void reset();

private:
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    ui::Weak<ImagePickerControllerDelegate> delegate_;
};

// The picture redrawn at width x height (bilinear); empty for an empty source or size.
media::Image resampleImage(const media::Image& source, int width, int height);

} // namespace kits

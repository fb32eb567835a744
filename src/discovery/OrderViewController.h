#pragma once
// The channel-order editor: "常用频道" (at most six, "推荐" fixed first) over "更多频道". A tap moves a tile to
// the other list; a drag reorders it or moves it between the lists.
#include "discovery/TouchViewModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace base {
class Timer;
}
namespace ui {
class AlertView;
class Label;
}
class OrderViewController;
class TouchView;

using TileList = std::vector<std::shared_ptr<TouchView>>;

class TouchViewProtocal {
public:
    virtual ~TouchViewProtocal() = default;
    virtual void scrollDisSlide(bool enabled) {}
};

// The editor's geometry on this screen.
struct OrderGeometry {
    double W, H, w, t, r, g;
    static OrderGeometry current();
    ui::Point slotInUse(size_t i) const;
    ui::Point slotOther(size_t i) const;
    double inUseTop() const { return H * 84 / 736; }
    double otherTop() const { return H * 204 / 736; }
};

class TouchView : public ui::ImageView {
public:
    explicit TouchView(const ui::Rect& frame);

    void setTouchViewModel(std::shared_ptr<TouchViewModel> model);
    std::shared_ptr<TouchViewModel> touchViewModel() const { return touchViewModel_; }
    void setTouchViewDelegate(ui::Weak<TouchViewProtocal> d) { delegate_ = d; }
    void setEditor(std::weak_ptr<OrderViewController> editor) { editor_ = std::move(editor); }
    // Whether the tile is in the list in use.
    bool inUse() const { return inUse_; }
    void setInUse(bool in) { inUse_ = in; }

    void touchesBegan(const std::vector<ui::Touch>& touches) override;
    void touchesMoved(const std::vector<ui::Touch>& touches) override;
    void touchesEnded(const std::vector<ui::Touch>& touches) override;
    void touchesCancelled(const std::vector<ui::Touch>&) override {}
    void layoutSubviews() override;

    bool buttonInArrayArea1(const TileList& list, ui::Point c) const;
    bool buttonInArrayArea2(const TileList& list, ui::Point c) const;
    int array2StartY() const;
    void animationAction();
    void animationAction1a();
    void animationAction2();
    void animationAction2a();

    std::shared_ptr<ui::Label> label;
    double kongWidth = 0;

private:
    bool isRecommend() const;
    size_t dropIndex(ui::Point c, double top) const;
    void move(TileList& from, TileList& to, bool toInUse, size_t at);
    void showNotice();

    std::shared_ptr<TouchViewModel> touchViewModel_;
    ui::Weak<TouchViewProtocal> delegate_;
    std::weak_ptr<OrderViewController> editor_;
    bool inUse_ = false;
    ui::Point offset_;
    bool moved_ = false;
};

class OrderViewController : public ui::ViewController, public TouchViewProtocal {
public:
    void viewDidLoad() override;
    // Seeds the channel files when needed, then builds both grids (names, then game ids, server order).
    void setSubViewsWithTitleAry(const std::vector<std::string>& titles, const std::vector<std::string>& urlStrings);
    void scrollDisSlide(bool enabled) override;
    // Whether the grids were filled from a channel reply.
    bool isFilled() const { return filled_; }

    // The notice "最多可以订阅六个频道", gone after 1.0 s (one at a time).
    void showFullNotice();
    void alertMove();

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> titleLabel2;
    ChannelList modelArr1;
    TileList viewArr1;
    TileList viewArr2;
    double kongWidth = 0;

private:
    void seed(const std::vector<std::string>& titles, const std::vector<std::string>& urlStrings);
    void addHeading(double y, const std::string& title, const std::string& hint, double hintWidth,
                    std::shared_ptr<ui::Label>& titleOut);
    std::shared_ptr<TouchView> makeTile(const std::shared_ptr<TouchViewModel>& model, bool inUse, size_t index);

    bool filled_ = false;
    std::shared_ptr<ui::AlertView> notice_;
    std::shared_ptr<base::Timer> noticeTimer_;
};

class OrderButton : public ui::Button {
public:
    static std::shared_ptr<OrderButton> orderButtonWithViewController(const std::shared_ptr<ui::ViewController>& vc);
    using ui::Button::Button;
    std::weak_ptr<ui::ViewController> vc;
};

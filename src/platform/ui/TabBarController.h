#pragma once
// Tabs of controllers with a tab bar of items at the bottom.
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController& tbc, ViewController& vc) { return true; }
    virtual void didSelectViewController(TabBarController& tbc, ViewController& vc) {}
};

// Title look of every tab item, per state (the shared appearance of tab items).
struct TabBarItemAppearance {
    Color normalColor = Color::gray();
    Font normalFont = Font::system(10);
    Color selectedColor = Color::rgb(0, 122, 255);
    Font selectedFont = Font::system(10);
    static TabBarItemAppearance& shared();
};

// One item's button in the bar: an image and a title; a tap selects its tab.
class TabBarButton : public View {
public:
    TabBarButton(TabBarController* owner, size_t index);
    size_t index() const { return index_; }
    bool isSelected() const { return selected_; }
    const std::string& title() const { return title_; }
    // The image shown now (the selected image while selected).
    const Image& currentImage() const { return selected_ ? selectedImage_ : image_; }
    void configure(const TabBarItem& item, bool selected);
    void touchesEnded(const std::vector<Touch>& touches) override;
    void describeDetails(std::string& out) const override;
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ImageView> imageView() const { return imageView_; }

private:
    Weak<TabBarController> owner_;
    size_t index_;
    bool selected_ = false;
    std::string title_;
    Image image_, selectedImage_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

class TabBar : public View {
public:
    static constexpr double kHeight = 49;
    TabBar();
    std::vector<std::shared_ptr<TabBarButton>> buttons() const;
};

class TabBarController : public ViewController {
public:
    TabBarController();

    const std::vector<Ptr>& viewControllers() const { return tabs_; }
    void setViewControllers(const std::vector<Ptr>& vcs, bool animated = false);
    // addChildViewController on a tab bar controller adds a tab.
    void addTab(const Ptr& vc);
    void addChildViewController(const Ptr& child) override { addTab(child); }

    size_t selectedIndex() const { return selected_; }
    // Programmatic selection: no delegate calls.
    void setSelectedIndex(size_t index);
    Ptr selectedViewController() const;
    void setSelectedViewController(const Ptr& vc);
    // A tap on tab `index`: asks the delegate, selects, tells the delegate. Returns whether it selected.
    bool selectTabByUser(size_t index);

    std::shared_ptr<TabBar> tabBar();
    // Rebuilds the bar's buttons from the tabs' items (after an item changed).
    void refreshTabBar();
    // Shows or hides the bar as the selected tab's stack asks.
    void updateTabBarVisibility();

    TabBarControllerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(Weak<TabBarControllerDelegate> d) { delegate_ = d; }

    void loadView() override;
    std::vector<ViewController*> appearanceChildren() const override;

protected:
    void layoutForSize(Size size) override;

private:
    void show(size_t index, bool forwardAppearance);
    std::vector<Ptr> tabs_;
    size_t selected_ = 0;
    std::shared_ptr<TabBar> bar_;
    Weak<TabBarControllerDelegate> delegate_;
};

} // namespace ui

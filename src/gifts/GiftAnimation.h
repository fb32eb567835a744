#pragma once
// One combo banner: slides in, counts from the combo's start count up to its target with a pop on every
// step, holds 2.0 s, and slides out unless the target grew meanwhile. Reads its message and target from
// the process-wide combo dictionaries under its key.
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace base { class Timer; }
namespace ui {
class ImageView;
class Label;
}
struct ComboDictionaries;

class GiftAnimation : public ui::View {
public:
    enum class Layout { Portrait, FullScreen, OlderFullScreen };

    GiftAnimation();
    ~GiftAnimation() override;
    // Builds the banner, already sliding in; the caller adds it to the room's root view.
    static std::shared_ptr<GiftAnimation> initWithImgurl(const std::string& imgurl, const std::string& usrName,
                                                         const std::string& giftName, const std::string& giftData,
                                                         const std::string& num, const std::string& startNum,
                                                         bool isfullScreen, int location);

    // One count step of each layout; the banner's own timer calls them.
    void giftChangeNumber();
    void giftChangeNumber2();
    void giftChangeNumber3();
    // The end check of each layout, 2.0 s after the count reached the target.
    void removeSelf();
    void removeSelfQuan();
    void removeSelfQuanIOS7();
    // Shows a number in the digit views.
    void withNumString(const std::string& s);

    // Stops the banner at once: step timer, pending end check; frees the entries that still hold its key;
    // takes it off the screen.
    void stop();

    const std::string& number() const { return number_; }
    void setNumber(const std::string& n) { number_ = n; }
    int locations() const { return locations_; }
    int upNum() const { return upNum_; }
    Layout layout() const { return layout_; }
    bool isCounting() const { return timer_ != nullptr; }
    bool hasPendingEndCheck() const;
    bool isEnded() const { return ended_; }
    std::shared_ptr<ui::Label> useName() const { return useName_; }
    std::shared_ptr<ui::Label> sentLabel() const { return sentLabel_; }
    std::shared_ptr<ui::Label> giftNameLabel() const { return giftNameLabel_; }
    std::shared_ptr<ui::ImageView> avatar() const { return avatar_; }
    std::shared_ptr<ui::ImageView> chengHao() const { return chengHao_; }
    std::shared_ptr<ui::ImageView> num(int i) const { return nums_[i]; }  // 0..3 for num1..num4
    std::shared_ptr<ui::ImageView> giftPicture() const { return giftPicture_; }
    // Digit views set since creation (each set of an image counts), for the step's cost.
    int digitSets() const { return digitSets_; }

    // The gift picture address of a path: the base under the defaults key `API` when it holds a text,
    // else the service base; empty when the path is empty or the result is not http(s).
    static std::string giftImageAddress(const std::string& path);
    // The first `count` code points of a text.
    static std::string prefixCodePoints(const std::string& text, size_t count);
    static size_t codePointCount(const std::string& text);

private:
    void build(const std::string& imgurl, const std::string& usrName, const std::string& giftName,
               const std::string& giftData, const std::string& startNum);
    double scale() const;
    ui::Rect slotFrame(double x) const;
    void startCounting();
    void step();
    void endCheck();
    void slideOut();
    void pop();
    long long target() const;
    void setDigit(int index, const std::string& digit);
    void freeEntries();

    std::string number_;
    int locations_ = 0;
    int upNum_ = 0;
    Layout layout_ = Layout::Portrait;
    std::shared_ptr<base::Timer> timer_;
    std::shared_ptr<ComboDictionaries> dicts_;  // the set the banner was made in
    std::string tu1_, tu2_;
    double nameBottom_ = 0;
    bool ended_ = false;
    int digitSets_ = 0;
    std::shared_ptr<ui::Label> useName_;
    std::shared_ptr<ui::Label> sentLabel_;
    std::shared_ptr<ui::Label> giftNameLabel_;
    std::shared_ptr<ui::ImageView> background_;
    std::shared_ptr<ui::ImageView> avatar_;
    std::shared_ptr<ui::ImageView> chengHao_;
    std::shared_ptr<ui::ImageView> nums_[4];
    std::shared_ptr<ui::ImageView> giftPicture_;
};

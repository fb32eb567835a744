#pragma once
// One badge of a chat row: fan, VIP, user level, super administrator, room administrator or host.
#include "platform/ui/View.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class Label;
}

class QBPlayerLiveBottomChatCellView final : public ui::View {
public:
    enum class Kind { Fan, Vip, Level, GM, RoomGM, Host };

    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithFanViewLabel(const std::string& label,
                                                                              const std::string& level);
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithVipViewLabel(const std::string& label,
                                                                              const std::string& level);
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithLevelViewLabel(long long level);
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithGMView();
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithRoomGMView();
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> initWithHostView();

    QBPlayerLiveBottomChatCellView(Kind kind, const ui::Rect& frame);

    Kind kind() const { return kind_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    // The text on fan and VIP badges; null on the others.
    const std::shared_ptr<ui::Label>& label() const { return label_; }

    // Badges of rows that left a chat list, shown again by the list's new rows instead of being built anew
    // (a busy room drops fifteen rows every fifteen messages). Each badge it hands out looks exactly as
    // the matching init function would build it.
    class Shelf {
    public:
        static constexpr size_t kPerKind = 32;
        // Keeps a badge that is in no view any more (others are left alone).
        void put(const std::shared_ptr<ui::View>& view);
        size_t size(Kind kind) const { return kept_[size_t(kind)].size(); }

        // A badge of the kind: `label` on fan and VIP badges, `level` for fan, VIP and level pictures.
        std::shared_ptr<QBPlayerLiveBottomChatCellView> badge(Kind kind, const std::string& label = {},
                                                              const std::string& level = {});
        std::shared_ptr<QBPlayerLiveBottomChatCellView> level(long long level);

    private:
        std::array<std::vector<std::shared_ptr<QBPlayerLiveBottomChatCellView>>, 6> kept_;
    };

private:
    // The badge's views as its kind has them, showing nothing yet.
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> build(Kind kind);
    static ui::Rect frameOf(Kind kind);
    // Shows its kind's picture for `level` and, on fan and VIP badges, `label`.
    void show(const std::string& label, const std::string& level);
    static std::shared_ptr<QBPlayerLiveBottomChatCellView> shown(std::shared_ptr<QBPlayerLiveBottomChatCellView> badge,
                                                                 const std::string& label, const std::string& level);

    Kind kind_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> label_;
};

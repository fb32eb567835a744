#pragma once
// One row of the earlier chat list: the message's prepared text coloured by who sent it and what it is,
// up to two badges in front (super admin, room admin, streamer, user level, vip, fan level), and for a
// paid gift the gift's icon and count laid over the text after the sender's name.
#include "legacyroom/KWRichLabel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class SocketMessageVO;

class ChatTableViewCell : public ui::TableViewCell {
public:
    static constexpr ui::Color kNameBlue = ui::Color::rgb(35, 145, 220);
    static constexpr ui::Color kAccent = ui::Color::rgb(230, 95, 70);
    static constexpr ui::Color kVipPurple = ui::Color::rgb(207, 89, 221);
    static constexpr ui::Color kVipGold = ui::Color::rgb(255, 192, 41);
    static constexpr ui::Color kNoteOlive = ui::Color::rgb(120, 100, 33);
    static constexpr const char* kSuperAdminUid = "37333";
    static constexpr const char* kBeanGiftIconPath = "/static/images/gift-icon/liwu_dou.png";

    ChatTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                      const std::string& reuseIdentifier = {});
    // Rows are not reused: a row without an identifier, built fresh.
    static std::shared_ptr<ChatTableViewCell> chattableViewCellWithTableView(ui::TableView& tableView);

    void setGid(const std::string& g) { gid = g; }
    void setChannel_uid(const std::string& uid) { channel_uid = uid; }
    void refreshMsg(const std::shared_ptr<SocketMessageVO>& message);

    // "vip"/"icon_fense__level" followed by a level of 1 to 3 decimal digits; empty otherwise.
    static std::string badgeName(const std::string& prefix, const std::string& level);

    std::shared_ptr<KWRichLabel> richLabel;
    std::string gid;
    std::string channel_uid;
    double cellWidth = 0;
    std::shared_ptr<ui::ImageView> CGImage;
    std::shared_ptr<ui::ImageView> levelImage;
    std::shared_ptr<ui::ImageView> fanImage;
    std::shared_ptr<ui::ImageView> vipImage;
    std::shared_ptr<ui::ImageView> gifImage;
    std::shared_ptr<ui::Label> gifName;
    std::shared_ptr<ui::Label> gifNums;
    // The badge labels of the last message, when made.
    std::shared_ptr<ui::Label> fanNameLabel;
    std::shared_ptr<ui::Label> noteLabel;

private:
    void drawingUI();
    void colourText(const SocketMessageVO& m);
    void placeGiftPieces(const SocketMessageVO& m, double nameWidth);
    void placeBadges(const SocketMessageVO& m);
};

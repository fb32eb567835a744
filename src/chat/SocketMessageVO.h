#pragma once
// Room messages: a chat line, a free-bean gift or a paid gift pushed into a room, or a system line
// composed by the chat connection. Filled once from a push's `msg_content`, then only read.
#include "platform/ui/Geometry.h"
#include "service/BaseModel.h"

#include <memory>
#include <string>

namespace ui { class AttributedString; }

class SocketMessageVO : public BaseModel {
public:
    long long messageType = 0;  // 1 chat or system line, 2 free-bean gift, 3 paid gift; 0 not filled
    std::string content;
    long long level = 0;
    std::string uid;
    std::string username;
    std::string fan_lv;
    ui::Rect rect;  // layout cache of the earlier chat list
    std::string lv;
    std::string medal_lv;
    std::string note;
    std::string fan_name;
    std::string amount;
    std::string gift_url;
    std::string gift_effect;
    std::string head_img;
    std::string gift;
    std::string send_gift_type;
    std::string send_gift_bef_num;
    std::string send_gift_now_num;
    long long is_zb = 0;
    long long is_fg = 0;
    long long medal = 0;
    std::string gift_name;
    long long is_vip = 0;
    std::shared_ptr<ui::AttributedString> attributeString;  // rendered line of the earlier chat list

protected:
    const ModelFields& modelFields() const override;
};

class ChatMsgVO : public SocketMessageVO {
public:
    std::string messageString;
    ui::Size cellSize;

    void setValuesForKeysWithDictionary(const base::Value& object);
    // Text up to and including the first "管".
    void setOtherSource(const std::string& text);
    // Text between the first ">" and the first "</".
    void setSource(const std::string& text);
};

class GiftMsgVO : public SocketMessageVO {
public:
    void setValuesForKeysWithDictionary(const base::Value& object);
};

class NewGifMsgVO : public SocketMessageVO {
public:
    void setValuesForKeysWithDictionary(const base::Value& object);
};

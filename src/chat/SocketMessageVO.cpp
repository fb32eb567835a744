/*
 * Maps a push's `msg_content` object onto the room message types through one shared field table,
 * then fixes up what that table alone cannot set. Each subclass's setValuesForKeysWithDictionary
 * runs the generic BaseModel fill first, then stamps its messageType and a default `content`. A
 * non-object input returns at once, so messageType stays 0.
 */
#include "SocketMessageVO.h"

#include "platform/base/Format.h"

const ModelFields& SocketMessageVO::modelFields() const {
    using M = SocketMessageVO;
    // Built once, on the first call, and shared by every message type, since the subclasses do not
    // override modelFields.
    static const ModelFields fields = [] {
        ModelFields f;
        f.text<M>("content", &M::content)
            .int64<M>("level", &M::level)
            .text<M>("uid", &M::uid)
            .text<M>("username", &M::username)
            .text<M>("fan_lv", &M::fan_lv)
            .text<M>("lv", &M::lv)
            .text<M>("medal_lv", &M::medal_lv)
            .text<M>("note", &M::note)
            .text<M>("fan_name", &M::fan_name)
            .text<M>("amount", &M::amount)
            .text<M>("gift_url", &M::gift_url)
            .text<M>("gift_effect", &M::gift_effect)
            .text<M>("head_img", &M::head_img)
            .text<M>("gift", &M::gift)
            .text<M>("send_gift_type", &M::send_gift_type)
            .text<M>("send_gift_bef_num", &M::send_gift_bef_num)
            .text<M>("send_gift_now_num", &M::send_gift_now_num)
            .int64<M>("is_zb", &M::is_zb)
            .int64<M>("is_fg", &M::is_fg)
            .int64<M>("medal", &M::medal)
            .text<M>("gift_name", &M::gift_name)
            .int64<M>("is_vip", &M::is_vip);
        return f;
    }();
    return fields;
}

void ChatMsgVO::setValuesForKeysWithDictionary(const base::Value& object) {
    if (!object.is_object()) return;
    BaseModel::setValuesForKeysWithDictionary(object);
    messageType = 1;
    // An absent or null `content` ends as an empty string rather than as whatever the generic fill
    // left.
    if (!base::hasMember(object, "content") || base::member(object, "content").is_null()) content.clear();
}

void ChatMsgVO::setOtherSource(const std::string& text) {
    size_t at = text.find("管");
    // The cut keeps the whole "管", whose encoded size may be more than one byte; text without it
    // is kept whole.
    messageString = at == std::string::npos ? text : text.substr(0, at + std::string("管").size());
}

void ChatMsgVO::setSource(const std::string& text) {
    size_t open = text.find('>');
    size_t close = text.find("</");
    // If either mark is missing, or "</" comes before ">" (as in "a</b>x>"), the text is kept
    // whole.
    if (open == std::string::npos || close == std::string::npos || close <= open) {
        messageString = text;
        return;
    }
    // For "<b>hi</b>": open is 2 and close is 5, so substr(3, 2) gives "hi".
    messageString = text.substr(open + 1, close - open - 1);
}

void GiftMsgVO::setValuesForKeysWithDictionary(const base::Value& object) {
    if (!object.is_object()) return;
    BaseModel::setValuesForKeysWithDictionary(object);
    long long n = base::intValue(base::member(object, "amount"));
    if (!base::hasMember(object, "content") || base::member(object, "content").is_null())
        content = base::format("送给主播仙豆[f:104]x%ld", base::saturatingMultiply(n, 10));
    messageType = 2;
}

void NewGifMsgVO::setValuesForKeysWithDictionary(const base::Value& object) {
    if (!object.is_object()) return;
    BaseModel::setValuesForKeysWithDictionary(object);
    // A single space stands as the default content of a paid gift, where a chat line gets an empty
    // string.
    if (!base::hasMember(object, "content") || base::member(object, "content").is_null()) content = " ";
    messageType = 3;
}

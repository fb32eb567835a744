#pragma once
// One comment's label: outlined text, white (red for the streamer), with two red marker lines on the
// streamer's and the viewer's own lines.
#include "app/QuibraLabel.h"

#include <memory>
#include <string>

class QBDanmuVO;

class QBDanmuItem : public QuibraLabel {
public:
    static constexpr double kFontSize = 18;
    static constexpr double kHeight = 30;
    static constexpr double kTop = 5;

    // initWithVO: a clear label styled for the comment.
    explicit QBDanmuItem(const std::shared_ptr<QBDanmuVO>& vo);

    // Restyles the item for another comment: flags, colour, text without emoji codes, width of that text.
    void danmuItemStyle(const std::shared_ptr<QBDanmuVO>& vo);
    // The text with every "[f:N]" code removed (any case).
    static std::string predicateString(const std::string& text);
    // Replaces the marker lines: present only for the streamer's and the viewer's own lines.
    void drawLine();

    bool isAuthor() const { return isAuthor_; }
    bool isMyself() const { return isMyself_; }
    bool isNormal() const { return isNormal_; }
    void setIsAuthor(bool b) { isAuthor_ = b; }
    void setIsMyself(bool b) { isMyself_ = b; }
    void setIsNormal(bool b) { isNormal_ = b; }
    const std::shared_ptr<ui::View>& topLine() const { return topLine_; }
    const std::shared_ptr<ui::View>& bottomLine() const { return bottomLine_; }

private:
    bool isAuthor_ = false, isMyself_ = false, isNormal_ = false;
    std::shared_ptr<ui::View> topLine_, bottomLine_;
};

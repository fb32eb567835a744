/*
 * Styles a label for one comment and sizes it to its text. danmuItemStyle runs both when an item
 * is built and when a pooled one is reused, so it resets everything it sets.
 */
#include "chat/QBDanmuItem.h"

#include "app/QuibraTools.h"
#include "chat/QBDanmuVO.h"
#include "platform/base/Regex.h"
#include "platform/ui/Screen.h"

#include <cfloat>

QBDanmuItem::QBDanmuItem(const std::shared_ptr<QBDanmuVO>& vo) {
    danmuItemStyle(vo);
    setBackgroundColor(ui::Color::clear());
}

std::string QBDanmuItem::predicateString(const std::string& text) {
    static const base::Regex code("(\\[f:\\d+\\])", base::Regex::CaseInsensitive);
    return code.replaceAll(text, "");
}

void QBDanmuItem::danmuItemStyle(const std::shared_ptr<QBDanmuVO>& vo) {
    // The flags are cleared first so a reused item keeps nothing from its last comment; the
    // streamer flag wins over the viewer's own.
    isAuthor_ = isMyself_ = isNormal_ = false;
    bool anchor = vo && vo->isAnthor;
    if (anchor) {
        isAuthor_ = true;
        setTextColor(ui::Color::red());
    } else {
        (vo && vo->isMyself ? isMyself_ : isNormal_) = true;
        setTextColor(ui::Color::white());
    }
    ui::Font font = ui::Font::system(kFontSize);
    setFont(font);
    // A null comment or message styles the item as a normal line with empty text.
    std::string text = predicateString(vo && vo->messageVO ? vo->messageVO->content : std::string());
    setText(text);
    double w = QuibraTools::sizeOfStr(text, font, {DBL_MAX, 35}).width;
    // The width is measured with no width bound and a 35-point height limit; the item starts at
    // the screen's width, and the lane then moves it to its own right edge.
    setFrame({ui::Screen::mainScreen().width(), kTop, w, kHeight});
    drawLine();
}

void QBDanmuItem::drawLine() {
    if (topLine_) topLine_->removeFromSuperview();
    if (bottomLine_) bottomLine_->removeFromSuperview();
    topLine_.reset();
    bottomLine_.reset();
    // Old lines are removed first, so a reused normal item loses the markers of a previous
    // comment.
    if (!isAuthor_ && !isMyself_) return;
    topLine_ = std::make_shared<ui::View>(ui::Rect{0, 4, width(), 1});
    // On the 30-point item the lines lie at y 4 and 26.
    bottomLine_ = std::make_shared<ui::View>(ui::Rect{0, height() - 4, width(), 1});
    for (const auto& line : {topLine_, bottomLine_}) {
        line->setBackgroundColor(ui::Color::red());
        addSubview(line);
    }
}

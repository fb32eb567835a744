#include "phonelive/ChatKeyboardView.h"

#include "chat/ChatEmojiText.h"
#include "platform/base/Format.h"
#include "platform/ui/Screen.h"

namespace {
const ui::Color kAccentRed = ui::Color::rgb(255, 55, 27);
}

ChatKeyboardView::ChatKeyboardView(const ui::Rect& frame) : ui::View(frame) {
    double W = frame.width(), H = frame.height();
    double screenHeight = ui::Screen::mainScreen().height();

    topView = std::make_shared<ui::View>(ui::Rect{0, 0, W, kTopHeight});
    topView->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    addSubview(topView);

    btnEmoji = std::make_shared<ui::Button>(ui::Rect{0, 0, kTopHeight, kTopHeight});
    btnEmoji->setImage(ui::Image::named("chat_smile"));
    btnEmoji->addTarget(this, &ChatKeyboardView::onCLickButtonEmoji, ui::ControlEventTouchUpInside);
    topView->addSubview(btnEmoji);

    double g = (screenHeight == 568 || screenHeight == 480) ? 30 : 34;
    btnSend = std::make_shared<ui::Button>(ui::Rect{W - 2 * g - 10, (kTopHeight - g) / 2, 2 * g, g});
    btnSend->setBackgroundColor(kAccentRed);
    btnSend->setTitle("发送");
    btnSend->titleLabel()->setFont(ui::Font::system(15));
    btnSend->setShowsTouchWhenHighlighted(true);
    btnSend->layer().cornerRadius = 5;
    btnSend->setClipsToBounds(true);
    btnSend->addTarget(this, &ChatKeyboardView::onCLickButtonSend, ui::ControlEventTouchUpInside);
    topView->addSubview(btnSend);

    textfield = std::make_shared<ui::TextField>(ui::Rect{kTopHeight, (kTopHeight - g) / 2, W - kTopHeight - 2 * g - 20, g});
    textfield->setPlaceholder("赶紧来发弹幕吧~");
    textfield->setReturnKeyType(ui::ReturnKeyType::Send);
    textfield->setFont(ui::Font::system(screenHeight == 736 ? 14 : 12));
    textfield->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    textfield->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    textfield->setDelegate(static_cast<ui::TextFieldDelegate*>(this));
    topView->addSubview(textfield);

    headers = ChatEmojiText::expressionList();
    titleArray = ChatEmojiText::expressionCodes(headers);

    scroller = std::make_shared<ui::ScrollView>(ui::Rect{0, kTopHeight, W, H - kTopHeight});
    scroller->setPagingEnabled(true);
    scroller->setShowsHorizontalScrollIndicator(false);
    scroller->setShowsVerticalScrollIndicator(false);
    scroller->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    scroller->setDelegate(static_cast<ui::ScrollViewDelegate*>(this));
    addSubview(scroller);
    for (int i = 0; i < kPages; ++i) {
        auto page = std::make_shared<ChatEmojiView>(ui::Rect{W * i, 0, W, H - kTopHeight - 20});
        page->setBackgroundColor(ui::Color::clear());
        page->emojiDelegate = static_cast<EmojiViewDelegate*>(this);
        page->loadEmojiView(kFacesPerPage * i, headers);
        scroller->addSubview(page);
    }
    scroller->setContentSize({kPages * W, H - kTopHeight});

    pageCtrl = std::make_shared<ui::PageControl>(ui::Rect{0, H - 20, W, 20});
    pageCtrl->setNumberOfPages(kPages);
    pageCtrl->setCurrentPageIndicatorTintColor(kAccentRed);
    pageCtrl->setPageIndicatorTintColor(ui::Color::white());
    addSubview(pageCtrl);
}

void ChatKeyboardView::startEditing() { textfield->becomeFirstResponder(); }

void ChatKeyboardView::endEditing() { textfield->resignFirstResponder(); }

void ChatKeyboardView::selectedEmojiView(const std::string& text) {
    if (text == "删除")
        textfield->setText(ChatEmojiText::deleteBackward(textfield->text(), titleArray));
    else
        textfield->setText(base::format("%@%@", textfield->text(), text));
}

bool ChatKeyboardView::textFieldShouldReturn(ui::TextField&) {
    if (auto* d = delegate.get()) d->sendMessage();
    return true;
}

void ChatKeyboardView::onCLickButtonSend(ui::Control&) {
    if (auto* d = delegate.get()) d->sendMessage();
}

void ChatKeyboardView::onCLickButtonEmoji(ui::Control&) {
    if (auto* d = delegate.get()) d->clickEmojiKeyboard(*btnEmoji);
}

void ChatKeyboardView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (width() <= 0) return;
    pageCtrl->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / width()));
}

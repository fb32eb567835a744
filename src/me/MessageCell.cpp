/*
 * Builds and lays out a message row. The constructor creates the four subviews and sets the body
 * label's wrapping from the identifier. setMessageModel fills the labels and asks for a new
 * layout. layoutSubviews picks one of two layouts by comparing the stored identifier with
 * "cellID": a compact list row with the icon centred vertically, or a detail row with the icon at
 * the top and the body across the full width below.
 */
#include "me/MessageCell.h"

#include "me/MeStyle.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"

MessageCell::MessageCell(const std::string& identifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, identifier), identify(identifier)
{
    iconImage = std::make_shared<ui::ImageView>();
    iconImage->setImage(ui::Image::named("messageicon"));
    title = std::make_shared<ui::Label>();
    title->setFont(ui::Font::boldSystem(15));
    title->setTextColor(ui::Color::darkGray());
    content = std::make_shared<ui::Label>();
    content->setFont(ui::Font::system(14));
    time = std::make_shared<ui::Label>();
    time->setFont(ui::Font::system(13));
    time->setTextAlignment(ui::TextAlignment::Right);
    // Only cells whose identifier is not "cellID" wrap the body over any number of lines and
    // centre it.
    if (identify != "cellID") {
        content->setNumberOfLines(0);
        content->setTextAlignment(ui::TextAlignment::Center);
    }
    for (auto v : std::initializer_list<std::shared_ptr<ui::View>>{iconImage, title, content, time}) contentView()->addSubview(v);
}

void MessageCell::setMessageModel(const NewMessageModel& model)
{
    title->setText(model.title);
    content->setText(model.message);
    time->setText(model.time);
    setNeedsLayout();
}

void MessageCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    double w = width(), h = height();
    // The icon height follows the screen height (23 points at 736, about 17.75 at 568), and the
    // width keeps a 52:36 ratio.
    double ih = ui::Screen::mainScreen().height() * 23 / 736, iw = ih * 52 / 36;
    // The time label fits its text plus 4 points and the title gets what is left; max(0, …) stops
    // a long time text from giving the title a negative width.
    double timeWidth = ui::TextMetrics::width(time->text(), ui::Font::system(13)) + 4;
    if (identify == "cellID") {
        iconImage->setFrame({10, (h - ih) / 2, iw, ih});
        double x = 10 + iw + 10;
        time->setFrame({w - 10 - timeWidth, 8, timeWidth, 20});
        title->setFrame({x, 8, std::max(0.0, w - 10 - timeWidth - x - 5), 20});
        content->setFrame({x, 32, w - x - 10, 20});
    } else {
        iconImage->setFrame({10, 10, iw, ih});
        double x = 10 + iw + 10;
        time->setFrame({w - 10 - timeWidth, 10, timeWidth, 20});
        title->setFrame({x, 10, std::max(0.0, w - 10 - timeWidth - x - 5), 20});
        // The body starts at y 40 and leaves 10 points below it, so a row must be more than 50
        // points tall for the body to show.
        content->setFrame({0, 40, w, std::max(0.0, h - 50)});
    }
}

/*
 * Builds and runs the line and definition chooser for landscape. The constructor covers the
 * landscape area with a tap backdrop that calls tappedCancel, then slides in a scroll panel from
 * the right edge. The panel has one 100-point row per line, with separator images between rows.
 * Each row's tag is its line index, which choose later reads back through the tapped button's
 * superview. A choice deselects the previous selectedButton, stores the definition in user
 * defaults and PlayManager, and then tells the delegate. Dismissal animates the panel out and then
 * calls moveAgain after a short delay, which clears the delegate before removing the view.
 */
#include "legacyroom/ChangeAlertView.h"

#include "app/AppGlobals.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "room/PlayManager.h"

namespace {
bool lineHas(const base::Value& line, const char* key) { return line.is_object() && line.contains(key); }
} // namespace

ChangeAlertView::ChangeAlertView(double width, double /*height*/, const base::Value& lines, long defaultIndex)
    : panelWidth_(width) {
    ui::Size L = legacyroom::landscapeSize();
    legacyroom::coverWithTapBackdrop(*this, {0, 0, L.width, L.height}, [this] { tappedCancel(); });

    // The panel starts just past the right edge (x = L.width) and the animation at the end moves
    // it to L.width − panelWidth_.
    actionAlertView = ui::View::make<ui::ScrollView>(ui::Rect{L.width, 0, panelWidth_, L.height});
    actionAlertView->setBackgroundColor(ui::Color::black().withAlpha(0.8));
    addSubview(actionAlertView);

    size_t count = lines.is_array() ? lines.size() : 0;
    // Only the first line decides whether every row gets a "超清" button; it needs both "HD" and
    // "SD" keys.
    hasSHStream = count > 0 && lineHas(lines[0], "HD") && lineHas(lines[0], "SD");
    for (size_t i = 0; i < count; ++i) {
        auto row = ui::View::make(ui::Rect{0, 100.0 * double(i) + 20, 240, 100});
        row->setTag(int(i));
        actionAlertView->addSubview(row);
        initWithView(row, lines, defaultIndex);
    }
    // Adds one more separator than there are rows, so there is a line above the first row and
    // below the last. For example, 3 rows put separators at y 19, 119, 219 and 319.
    for (size_t i = 0; i <= count; ++i) {
        auto sep = ui::View::make<ui::ImageView>(ui::Image::named("line_set"));
        sep->setFrame({0, 100.0 * double(i) + 19, 240, 1});
        actionAlertView->addSubview(sep);
    }
    // Every row can be reached: the content fits the rows.
    actionAlertView->setContentSize({panelWidth_, 100.0 * double(count) + 40});
    ui::View::animate(0.25, [this, L] { actionAlertView->setFrame({L.width - panelWidth_, 0, panelWidth_, L.height}); });
}

ChangeAlertView::~ChangeAlertView() {
    // Cancels the delayed moveAgain that tappedCancel schedules, so it cannot run after
    // destruction.
    base::RunLoop::main().cancelAllPerforms(this);
    base::log("-[ChangeAlertView dealloc]");
}

std::shared_ptr<ui::Button> ChangeAlertView::definitionButton(const std::string& title, int tag, double x) {
    auto b = ui::Button::withType(ui::ButtonType::Custom);
    b->setTag(tag);
    // Buttons sit 55 points down inside their row. Tag 10 marks the "高清" button and tag 11 the
    // "超清" button.
    b->setFrame({x, 55, 80, 30});
    b->layer().borderWidth = 1;
    b->layer().borderColor = kGrey;
    b->layer().cornerRadius = 8;
    b->setClipsToBounds(true);
    b->titleLabel()->setFont(ui::Font::boldSystem(14));
    b->setTitle(title);
    b->setTitleColor(kGrey);
    b->setTitleColor(kSelectedTitle, ui::ControlStateSelected);
    return b;
}

void ChangeAlertView::initWithView(const std::shared_ptr<ui::View>& row, const base::Value&, long defaultIndex) {
    int i = row->tag();
    auto label = ui::View::make<ui::Label>(ui::Rect{10, 10, 100, 40});
    label->setFont(ui::Font::system(18));
    label->setTextColor(kGrey);
    // Line numbers shown to the user are 1-based, while the tag stays 0-based.
    label->setText("线路" + std::to_string(i + 1) + ":");
    row->addSubview(label);
    auto sd = definitionButton("高清", 10, 20);
    sd->addTarget(this, &ChangeAlertView::SDAction, ui::ControlEventTouchUpInside);
    row->addSubview(sd);
    std::shared_ptr<ui::Button> hd;
    if (hasSHStream) {
        hd = definitionButton("超清", 11, 140);
        hd->addTarget(this, &ChangeAlertView::HDAction, ui::ControlEventTouchUpInside);
        row->addSubview(hd);
    }
    // Only the row at defaultIndex gets a preselected button.
    if (i != defaultIndex) return;
    std::shared_ptr<ui::Button> chosen;
    if (!hd) {
        chosen = sd;
    } else {
        auto stored = PlayManager::getLiveStreamType();
        // A stored string of "HD" picks 超清, and any other string picks 高清. With nothing stored, a
        // cellular connection picks 高清 and any other network picks 超清.
        if (stored.is_string()) chosen = stored.get<std::string>() == "HD" ? hd : sd;
        else chosen = isCellularNetwork ? sd : hd;
    }
    chosen->setSelected(true);
    chosen->layer().borderColor = kSelectedBorder;
    selectedButton = chosen;
}

void ChangeAlertView::choose(ui::Control& button, const std::string& title, const std::string& key) {
    int line = button.superview() ? button.superview()->tag() : 0;
    // Saves the definition's display title under "qingxi", separately from the key that
    // PlayManager stores.
    base::UserDefaults::standard().setObject(title, "qingxi");
    chosenLineIndex = line;
    if (selectedButton) {
        selectedButton->setSelected(false);
        selectedButton->layer().borderColor = kGrey;
    }
    auto tapped = std::static_pointer_cast<ui::Button>(button.self());
    tapped->setSelected(true);
    tapped->layer().borderColor = kSelectedBorder;
    selectedButton = tapped;
    setButtonDataSource(line, key);
    // The delegate is weak, so it is told only while it is still alive. The "HD" key goes to
    // changeHD and every other key goes to changeSD.
    if (auto d = delegate.get()) {
        if (key == "HD") d->changeHD(line, key);
        else d->changeSD(line, key);
    }
}

void ChangeAlertView::HDAction(ui::Control& button) { choose(button, "超清", "HD"); }
void ChangeAlertView::SDAction(ui::Control& button) { choose(button, "高清", "SD"); }

void ChangeAlertView::setButtonDataSource(int, const std::string& key) {
    // Clears any stored type before writing the new key.
    if (!PlayManager::getLiveStreamType().is_null()) PlayManager::removeLiveStreamType();
    PlayManager::setLiveStreamType(key);
}

void ChangeAlertView::showInView(ui::View& view) { view.addSubview(self()); }

void ChangeAlertView::showInView() {
    if (auto w = legacyroom::appWindow()) w->addSubview(self());
}

void ChangeAlertView::removeChangeAlertView() { moveAgain(); }

void ChangeAlertView::moveAgain() {
    // Dropping the delegate first means a dismissed chooser sends no more callbacks.
    delegate.reset();
    removeFromSuperview();
}

void ChangeAlertView::move() {
    ui::View::animate(0.3, [this] {
        // Places the panel right-aligned using the screen width and a fixed width of 240, not
        // panelWidth_.
        actionAlertView->setFrame({legacyroom::screenWidth() - 240, 0, 240, legacyroom::screenHeight()});
    });
}

void ChangeAlertView::tappedCancel() {
    double w = width(), h = height();
    std::weak_ptr<ui::View> weak = self();
    // Slides the panel out to this view's own right edge.
    ui::View::animate(0.3, [this, w, h] { actionAlertView->setFrame({w, 0, 240, h}); },
                      [weak](bool) {
                          // The delayed call is keyed to this object so the destructor can cancel
                          // it. The inner weak lock runs moveAgain only if the view is still
                          // alive.
                          base::RunLoop::main().performAfterDelay(weak.lock().get(), "moveAgain", 0.01, [weak] {
                              if (auto v = std::static_pointer_cast<ChangeAlertView>(weak.lock())) v->moveAgain();
                          });
                      });
}

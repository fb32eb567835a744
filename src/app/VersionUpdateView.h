#pragma once
// The full-screen update prompt: picture header, version and size, release notes, a later button and
// an update-now button. It can always be closed.
#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Control;
class ImageView;
class Label;
class TextView;
}

class VersionUpdateView : public ui::View {
public:
    VersionUpdateView(const ui::Rect& frame, const base::Value& dict);
    static std::shared_ptr<VersionUpdateView> initWithFrame(const ui::Rect& frame, const base::Value& dict)
    {
        return std::make_shared<VersionUpdateView>(frame, dict);
    }

    // Tag 1 closes, tag 3 opens the update address.
    void onClickButtonUpdateType(ui::Control& sender);
    void hide();
    void show();

    std::string url;
    std::string version;
    std::string size;
    std::string text;

    std::shared_ptr<ui::View> panel() const { return panel_; }
    std::shared_ptr<ui::Label> versionLabel() const { return versionLabel_; }
    std::shared_ptr<ui::TextView> notesView() const { return notes_; }

    // The address of the application's store page, used when the service sends none.
    static std::string storePageAddress();

private:
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::Label> versionLabel_;
    std::shared_ptr<ui::TextView> notes_;
};

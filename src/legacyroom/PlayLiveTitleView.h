#pragma once
// The 44-point bar across the top of the earlier overlay: back, title and share in portrait; back, title
// and report / line / subscribe / settings in landscape. Buttons report their tag to the delegate.
#include "app/Buttons.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

class NewLiveinfoModel;
class PlayLiveTitleView;

class PlayLiveTitleViewDelegate {
public:
    virtual ~PlayLiveTitleViewDelegate() = default;
    virtual void PlayLiveTitleView_didSelectedButton(PlayLiveTitleView& bar, ui::Button& button) = 0;
};

class PlayLiveTitleView : public ui::View {
public:
    enum Tag { Back = 0, Share = 1, Report = 2, ChangeLine = 3, Subscribe = 4, Setting = 5 };

    explicit PlayLiveTitleView(const ui::Rect& frame);
    ~PlayLiveTitleView() override;

    void onClickVerTitleButtonType(ui::Control& button);
    // Hooks for the room record; they fill nothing.
    void getPlayLiveTitleViewWithInfoModel(const std::shared_ptr<NewLiveinfoModel>& model) {}
    void loadRoomInfo() {}
    void layoutSubviews() override;

    std::shared_ptr<ui::Button> btnBack();
    std::shared_ptr<ui::Label> labTitle();
    std::shared_ptr<ui::Label> labLine();
    std::shared_ptr<ui::Button> btnShare();
    std::shared_ptr<ui::View> titleTopView();
    std::shared_ptr<ui::Button> btnReport();
    std::shared_ptr<ButtonImgRight> btnChangeLine();
    std::shared_ptr<ui::Button> btnSubscribe();
    std::shared_ptr<ui::Button> btnSetting();

    std::shared_ptr<NewLiveinfoModel> liveInfo;
    ui::Weak<PlayLiveTitleViewDelegate> delegate;

private:
    std::shared_ptr<ui::Button> makeButton(int tag, const std::string& image, ui::View* in);
    std::shared_ptr<ui::Label> makeLine(ui::View* in);
    std::shared_ptr<ui::Button> btnBack_, btnShare_, btnReport_, btnSubscribe_, btnSetting_;
    std::shared_ptr<ButtonImgRight> btnChangeLine_;
    std::shared_ptr<ui::Label> labTitle_, labLine_, labLine1_, labLine2_, labLine3_;
    std::shared_ptr<ui::View> titleTopView_;
};

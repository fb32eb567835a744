#pragma once
// Sign-in with an account name (phone, e-mail or account) and a password, and the way into QQ login,
// registration and password recovery. Presented modally as the root of a KWNavigationController;
// whoever presented it reads the outcome from UserManager afterwards.
#include "app/CustomViewController.h"
#include "platform/base/Value.h"
#include "platform/kits/SocialKit.h"
#include "platform/ui/TextField.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
}

class QBModelThirdLogin;

class LoginViewController : public CustomViewController,
                            public ui::TextFieldDelegate,
                            public kits::QQAuthDelegate {
public:
    LoginViewController();
    ~LoginViewController() override;

    std::shared_ptr<ui::TextField> contactField;
    std::shared_ptr<ui::TextField> passwordField;
    std::shared_ptr<ui::ImageView> imageView1, imageView2;
    std::shared_ptr<ui::ImageView> contactView, passwordView;
    std::shared_ptr<ui::ImageView> lineImage;
    std::shared_ptr<ui::Button> forgetButton;
    std::shared_ptr<ui::Button> loginButton;
    std::shared_ptr<ui::ImageView> qqLoginButton;

    // QQ sign-in state.
    std::shared_ptr<kits::QQAuth> tencentOAuth;
    std::vector<std::string> permissions;
    std::string openid;

    std::function<void()> login;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;

    void loginAction();
    void registerAction();
    void forgetButtonAction();
    void qqLoginAction();
    void onClickButtonDis();
    void getUserinfo();

    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    // QQ sign-in: the open interface's answers, then the service's.
    void qqDidLogin(kits::QQAuth& auth) override;
    void qqDidNotLogin(kits::QQAuth& auth, bool cancelled) override;
    void qqDidNotNetWork(kits::QQAuth& auth) override;
    void getUserInfoResponse(kits::QQAuth& auth, const base::Value& reply) override;
    void setUserDic(const base::Value& reply);
    void setAccountInfoWithThirdLoginModel(const std::shared_ptr<QBModelThirdLogin>& model);

private:
    void buildForm();
    void buildQQRow(double top);
    void setFocusImages(int tag, bool focused);
    void handleLoginReply(const base::Value& reply, bool failed);
    void dismissWithSession();
};

// Fills AppScreen::Login (and the other account entries) in the application's registry.
void registerAccountScreens();

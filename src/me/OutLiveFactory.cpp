/*
 * Keeps one go-live factory for the whole process. A function-local static holds it, starting with
 * the registry-backed default. shared returns it, and setShared replaces it, or restores the
 * default when given null.
 */
#include "me/OutLiveFactory.h"

#include "app/AppRegistry.h"

namespace {

class RegistryOutLiveFactory : public OutLiveFactory {
public:
    std::shared_ptr<ui::ViewController> makeOutLiveController(const base::Value& userData) override
    {
        base::Value args = base::Value::object();
        args["user"] = userData;
        // The set-up screen receives the user record under the key "user". The registry decides
        // whether a screen is made.
        return AppRegistry::makeScreen(AppScreen::GoLive, args);
    }
};

std::shared_ptr<OutLiveFactory>& installed()
{
    static std::shared_ptr<OutLiveFactory> factory = std::make_shared<RegistryOutLiveFactory>();
    return factory;
}

} // namespace

OutLiveFactory& OutLiveFactory::shared() { return *installed(); }

void OutLiveFactory::setShared(std::shared_ptr<OutLiveFactory> factory)
{
    // Swapping in the default on null means shared() always has an object to return.
    installed() = factory ? std::move(factory) : std::make_shared<RegistryOutLiveFactory>();
}

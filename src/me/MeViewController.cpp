#include "me/MeViewController.h"

#include "app/AppRegistry.h"

void registerMeTabRoot()
{
    AppRegistry::setTabRoot(AppTabRoot::Me, [] { return std::make_shared<MeViewController>(); });
}

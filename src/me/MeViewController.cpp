#include "me/MeViewController.h"

#include "app/AppTabRoots.h"

void registerMeTabRoot()
{
    AppTabRoots::setFactory(AppTabRoot::Me, [] { return std::make_shared<MeViewController>(); });
}

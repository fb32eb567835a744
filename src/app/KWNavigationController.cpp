/*
 * Sets the rotation policy of the modal navigation controller. Autorotation follows the
 * allowAutorotate flag, and the supported orientations depend on the system version.
 */
#include "app/KWNavigationController.h"

#include "app/AppGlobals.h"
#include "platform/base/Value.h"

bool KWNavigationController::shouldAutorotate() const { return allowAutorotate; }

unsigned KWNavigationController::supportedInterfaceOrientations() const
{
    // The version string is read as a number. "8.1" gives 8.1, so portrait and both landscapes are
    // allowed; "7.1" allows portrait and landscape-right only.
    double version = base::floatValue(base::Value(ui::Device::current().systemVersion()));
    if (version >= 8)
        return ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskLandscapeLeft |
               ui::InterfaceOrientationMaskLandscapeRight;
    return ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskLandscapeRight;
}

/*
 * Reads values from two property lists in the bundle's resources: the short version from
 * Info.plist and the image sizes from images.plist. A file that is missing or fails to parse gives
 * an empty string or zero.
 */
#include "app/AppBundle.h"

#include "platform/base/AppFolders.h"
#include "platform/base/PropertyList.h"
#include "platform/ui/Image.h"

std::string AppBundle::shortVersionString()
{
    auto path = base::AppFolders::pathForResource("Info.plist");
    if (path.empty()) return "";
    auto info = base::PropertyList::readFile(path);
    if (!info) return "";
    return base::stringValue(base::member(*info, "CFBundleShortVersionString"));
}

size_t AppBundle::loadImageRecords()
{
    auto path = base::AppFolders::pathForResource("images.plist");
    if (path.empty()) return 0;
    auto table = base::PropertyList::readFile(path);
    if (!table || !table->is_object()) return 0;
    size_t count = 0;
    for (const auto& [name, record] : table->items()) {
        // A record that is not an object is skipped and is not counted.
        if (!record.is_object()) continue;
        ui::Image::registerBundleImage(name, {base::floatValue(base::member(record, "width")),
                                              base::floatValue(base::member(record, "height"))});
        ++count;
    }
    return count;
}

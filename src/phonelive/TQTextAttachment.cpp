/*
 * Both constructors set the shared emoji bounds; the second also loads the named image.
 */
#include "phonelive/TQTextAttachment.h"

TQTextAttachment::TQTextAttachment() { bounds = attachmentBounds(); }

TQTextAttachment::TQTextAttachment(const std::string& imageName, Range r) : range(r) {
    image = ui::Image::named(imageName);
    bounds = attachmentBounds();
}

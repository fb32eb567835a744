#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::~GestureRecognizer() = default;
LongPressGestureRecognizer::~LongPressGestureRecognizer() = default;

} // namespace ui

/*
 * The initial values; launch sets the first two again.
 */
#include "app/AppGlobals.h"

bool allowAutorotate = false;
std::int32_t freeBeanCountdown = 300;
bool isCellularNetwork = false;

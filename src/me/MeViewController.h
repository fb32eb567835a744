#pragma once
// The personal-centre tab's root screen (its content comes later).
#include "app/CustomViewController.h"

class MeViewController : public CustomViewController {};

// Registers the personal-centre tab root with the tab frame.
void registerMeTabRoot();

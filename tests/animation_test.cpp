// The animation clock and animations.
#include <gtest/gtest.h>
#include "platform/animation.h"

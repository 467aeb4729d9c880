#pragma once
#include "army/Forces/Sensors/MultiUnitSensor.h"

#include "army/Forces/RocketLauncher.h"

// The reach of the rocket launcher of a card.
class RocketLauncherSensor : public MultiUnitSensor<RocketLauncher> {};

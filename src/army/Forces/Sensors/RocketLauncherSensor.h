#pragma once
#include "army/Forces/RocketLauncher.h"
#include "army/Forces/Sensors/MultiUnitSensor.h"

// The reach of the rocket launcher of a card.
class RocketLauncherSensor : public MultiUnitSensor<RocketLauncher> {};

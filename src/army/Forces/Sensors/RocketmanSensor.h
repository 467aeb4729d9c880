#pragma once
#include "army/Forces/Sensors/MultiUnitSensor.h"

#include "army/Forces/RocketmanController.h"

// The reach of the rocketmen on one card.
class RocketmanSensor : public MultiUnitSensor<RocketmanController> {};

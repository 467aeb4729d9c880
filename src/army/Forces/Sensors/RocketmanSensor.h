#pragma once
#include "army/Forces/RocketmanController.h"
#include "army/Forces/Sensors/MultiUnitSensor.h"

// The reach of the rocketmen on one card.
class RocketmanSensor : public MultiUnitSensor<RocketmanController> {};

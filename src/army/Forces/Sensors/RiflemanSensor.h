#pragma once
#include "army/Forces/Sensors/MultiUnitSensor.h"

#include "army/Forces/RiflemanController.h"

// The reach of the riflemen on one card.
class RiflemanSensor : public MultiUnitSensor<RiflemanController> {};

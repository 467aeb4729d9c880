#pragma once
#include "army/Forces/RiflemanController.h"
#include "army/Forces/Sensors/MultiUnitSensor.h"

// The reach of the riflemen on one card.
class RiflemanSensor : public MultiUnitSensor<RiflemanController> {};

#pragma once
#include "army/Forces/FlameguyController.h"
#include "army/Forces/Sensors/MultiUnitSensor.h"

// The reach of the flame unit of a card.
class FlameguySensor : public MultiUnitSensor<FlameguyController> {};

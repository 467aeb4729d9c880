#pragma once
#include "army/Forces/Sensors/MultiUnitSensor.h"

#include "army/Forces/FlameguyController.h"

// The reach of the flame unit of a card.
class FlameguySensor : public MultiUnitSensor<FlameguyController> {};

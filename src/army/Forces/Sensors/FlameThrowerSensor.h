#pragma once
#include "army/Forces/FlameThrower.h"
#include "army/Forces/Sensors/SingleTargetSensor.h"

// The reach of a flame-thrower emplacement.
class FlameThrowerSensor : public SingleTargetSensor<FlameThrower> {};

#pragma once
#include "army/Forces/Sensors/MultiUnitSensor.h"

#include "army/Forces/AntitankController.h"

// The reach of the antitank gun of a card.
class AntitankSensor : public MultiUnitSensor<AntitankController> {};

#pragma once
#include "army/Forces/AntitankController.h"
#include "army/Forces/Sensors/MultiUnitSensor.h"

// The reach of the antitank gun of a card.
class AntitankSensor : public MultiUnitSensor<AntitankController> {};

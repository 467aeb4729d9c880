#pragma once
#include "army/Forces/MachineGunController.h"
#include "army/Forces/Sensors/SingleTargetSensor.h"

// The reach of a machine-gun emplacement.
class MachineGunSensor : public SingleTargetSensor<MachineGunController> {};

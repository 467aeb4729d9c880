#pragma once

// What a skill tree bonus does in a match: raises every card type's damage, every soldier's
// health, or the coins a kill pays.
enum class SkillEffect { Damage, Health, Coins };

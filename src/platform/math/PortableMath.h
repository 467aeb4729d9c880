#pragma once

// The elementary functions the simulation uses, computed from +, -, *, / and sqrt of IEEE
// doubles alone (and exact steps: rounding to an integer, splitting off the exponent), so that
// they give the same bits on every machine and C library. The C libraries do not: glibc and
// musl (the browser build's) disagree in the last bit of sinf, atan2f, powf and the others
// often enough that a battle played natively and in the browser parts within seconds.
//
// Accuracy: within a unit in the last place of a float for every float argument in the range a
// game uses (|x| below a million for the trigonometric ones); the double versions are good to
// about 1e-15 relative. Special values (infinities, NaN, signed zeros) follow C's rules where
// the game can meet them.
//
// The header includes nothing, so the file that puts these under the C library's names for
// Bullet (platform/physics) can use it without <cmath>'s declarations of the same names.
namespace PortableMath {

double Sin(double x);
double Cos(double x);
// Both at once, for sincos and the rotations that need the pair.
void SinCos(double x, double& s, double& c);
double Tan(double x);
double Atan(double x);
double Atan2(double y, double x);
double Asin(double x);
double Acos(double x);
double Exp(double x);
double Log(double x);
// For x < 0 only integer y gives a number (NaN otherwise), as C's pow.
double Pow(double x, double y);
double Cbrt(double x);

}  // namespace PortableMath

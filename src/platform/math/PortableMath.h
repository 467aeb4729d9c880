#pragma once

// The elementary functions the simulation uses, computed from +, -, *, / and sqrt of IEEE
// doubles alone (and exact steps: rounding to an integer, splitting off the exponent), so that
// they give the same bits on every machine and C library. The C libraries do not: glibc and
// musl (the browser build's) disagree in the last bit of sinf, atan2f, powf and the others
// often enough that a battle played natively and in the browser parts within seconds.
//
// Accuracy: the float versions within a unit in the last place for every argument in the range
// a game uses (|x| below a million for the trigonometric ones); the double versions to about
// 1e-15 relative. Special values (infinities, NaN, signed zeros) follow C's rules where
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

// The same for floats, from shorter series (a float needs far less than a double): faster, and
// as far as the doubles from the true value before the one rounding to float.
void SinCos(float x, float& s, float& c);
float Sin(float x);
float Cos(float x);
float Tan(float x);
float Atan(float x);
float Atan2(float y, float x);
float Asin(float x);
float Acos(float x);
float Exp(float x);
float Log(float x);
float Pow(float x, float y);
float Cbrt(float x);

}  // namespace PortableMath

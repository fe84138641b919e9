#pragma once
// Pure helpers on the math value types and the text-to-number readers used by the data loaders.
// None keeps state, logs or fails loudly.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "types/MathTypes.h"

// Rotation matrix to quaternion: the trace first, else the largest diagonal element (a tie
// keeps the lower index).
zeph::Quaternion QuatFromMatrix(const Matrix3& m);
// The rotation matrix of a unit quaternion.
Matrix3 QuatToMatrix(const zeph::Quaternion& q);
zeph::Vector3 QuatRotateVector(const zeph::Quaternion& q, const zeph::Vector3& v);
// Normalises in place; returns the squared length before.
float QuatNormalise(zeph::Quaternion& q);
zeph::Vector3 Vector3Negate(const zeph::Vector3& v);
// Neither NaN nor an infinity.
bool IsFiniteFloat(float value);

Matrix3 Matrix3Multiply(const Matrix3& a, const Matrix3& b);
// Rx(x) * Ry(y) * Rz(z): applied to a column vector it turns about z first, then y, then x.
Matrix3 MatrixFromEulerZYX(float zAngle, float yAngle, float xAngle);
// M = Q * D * U by Gram-Schmidt on the columns: Q orthogonal without reflection, D the scale,
// U the shear (xy, xz, yz).
void QduDecompose(const Matrix3& m, Matrix3& q, zeph::Vector3& d, zeph::Vector3& u);
// Position, orientation and scale of an affine transform; the shear is dropped.
void DecomposeTransform(const zeph::Matrix4& transform, zeph::Vector3& position,
                        zeph::Quaternion& orientation, zeph::Vector3& scale);

// Splits at any of the delimiter characters; runs of delimiters make no empty tokens, an empty
// text gives one empty token.
std::vector<std::string> TokeniseString(const std::string& text, const std::string& delimiters);
// Case-sensitive; '*' stands for any run of characters.
bool WildcardMatch(const std::string& pattern, const std::string& text);
// Plain decimal digits, minus sign first, independent of the locale.
std::string IntToDecimalString(int value);
// The leading decimal number after white space and an optional sign; 0 without digits. A number
// too large for the type gives the nearest limit.
int ParseInt(const std::string& text);
// As ParseInt; a minus sign negates modulo 2^32 ("-1" is 4294967295). A magnitude too large
// gives 4294967295, or 0 when negative.
uint32_t ParseUInt(const std::string& text);
// The leading decimal or exponent-form number of the text, 0 when it does not begin with one.
float ParseFloat(const std::string& text);
// Three numbers separated by tabs, line feeds or spaces; any other count gives the default.
zeph::Vector3 ParseVec3(const std::string& text, const zeph::Vector3& defaultValue);
// Four numbers; three give a fourth of 1; any other count gives (0, 0, 0, 1).
std::array<float, 4> ParseVec4(const std::string& text);

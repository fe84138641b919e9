/*
 * Converts between quaternions and matrices, splits transforms into their parts and reads numbers
 * from text independently of the locale. DecomposeTransform sends the upper 3 x 3 block through
 * QduDecompose to part rotation from scale, and QuatFromMatrix turns the rotation into a
 * quaternion. The vector parsers cut their text with TokeniseString and hand each piece to
 * ParseFloat. The number parsers skip leading white space, read the number at the front, ignore
 * what follows it and give 0 where none starts.
 */
#include "types/MathUtil.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsSpace(char c)
{
    // A fixed list, so the answer does not change with the locale and negative char values need no
    // cast.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipSpace(const char* p, const char* end)
{
    while (p != end && IsSpace(*p)) ++p;
    return p;
}

// Leading white space, an optional sign and the decimal digits that follow. The magnitude stops
// growing at limit + 1, so any longer number still reads as "too large".
struct DecimalPrefix {
    bool negative = false;
    bool hasDigits = false;
    uint64_t magnitude = 0;
};

DecimalPrefix ReadDecimalPrefix(const std::string& text, uint64_t limit)
{
    DecimalPrefix out;
    const char* p = SkipSpace(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    if (p != end && (*p == '+' || *p == '-')) {
        out.negative = *p == '-';
        ++p;
    }
    for (; p != end && IsDigit(*p); ++p) {
        out.hasDigits = true;
        // Growth stops once the limit is passed, so digit strings of any length stay far inside 64
        // bits. With the limit 4294967295, eleven nines stop at 9999999999 and the last digit is
        // only stepped over.
        if (out.magnitude <= limit) out.magnitude = out.magnitude * 10 + static_cast<uint64_t>(*p - '0');
    }
    return out;
}

// Reads a float from a span that begins with a digit or a point; overflow gives an infinity
// and underflow zero, as a C float conversion does.
float ReadUnsignedFloat(const char* first, const char* last)
{
    float value = 0;
    // from_chars takes neither leading white space nor a plus sign, so the caller has to strip
    // them first.
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec == std::errc()) return value;
    if (res.ec != std::errc::result_out_of_range) return 0;

    // The error says only that the value left the float range, not on which side. Read again as a
    // double, 1e39 proves too large and 1e-50 too small.
    double wide = 0;
    const auto wideRes = std::from_chars(first, last, wide, std::chars_format::general);
    if (wideRes.ec == std::errc()) {
        // Tested before the cast, because a double beyond the float range has no defined
        // conversion.
        if (wide > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
        return static_cast<float>(wide);
    }
    // Beyond even double range: the exponent's sign says which way (a long mantissa without
    // exponent is huge unless it starts as a fraction).
    for (const char* p = first; p != res.ptr; ++p) {
        // 1e400 exceeds both ranges and has no minus behind the e, so it gives infinity; 1e-400
        // gives 0.
        if (*p == 'e' || *p == 'E')
            return (p + 1 != res.ptr && p[1] == '-') ? 0.0f : std::numeric_limits<float>::infinity();
    }
    return (*first == '.' || (*first == '0' && first + 1 != res.ptr && first[1] == '.'))
               ? 0.0f
               : std::numeric_limits<float>::infinity();
}

}  // namespace

// Expects a pure rotation; scale or shear in the matrix would distort the result, which is why
// DecomposeTransform removes them first.
zeph::Quaternion QuatFromMatrix(const Matrix3& m)
{
    zeph::Quaternion q;
    const float t = m[0][0] + m[1][1] + m[2][2];
    // For a rotation the trace plus 1 is four times w squared, so a positive trace means w is
    // above 0.5 and can serve as the divisor. The identity has trace 3, s = 2 and w = 1.
    if (t > 0.0f) {
        float s = std::sqrt(t + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q.x = (m[2][1] - m[1][2]) * s;
        q.y = (m[0][2] - m[2][0]) * s;
        q.z = (m[1][0] - m[0][1]) * s;
        return q;
    }
    static const int next[3] = {1, 2, 0};
    int i = 0;
    // With w small, the largest diagonal element picks the largest of x, y and z as the divisor
    // instead. Half a turn about z has the diagonal -1, -1, 1, so i is 2, s is 2, z becomes 1 and
    // w 0.
    if (m[1][1] > m[0][0]) i = 1;
    if (m[2][2] > m[i][i]) i = 2;
    const int j = next[i];
    const int k = next[j];
    float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    float* axis[3] = {&q.x, &q.y, &q.z};
    *axis[i] = 0.5f * s;
    s = 0.5f / s;
    q.w = (m[k][j] - m[j][k]) * s;
    *axis[j] = (m[j][i] + m[i][j]) * s;
    *axis[k] = (m[k][i] + m[i][k]) * s;
    return q;
}

Matrix3 QuatToMatrix(const zeph::Quaternion& q)
{
    // The doubled products assume a unit quaternion; another length gives a matrix that is no pure
    // rotation.
    const float tx = q.x + q.x, ty = q.y + q.y, tz = q.z + q.z;
    const float twx = tx * q.w, twy = ty * q.w, twz = tz * q.w;
    const float txx = tx * q.x, txy = ty * q.x, txz = tz * q.x;
    const float tyy = ty * q.y, tyz = tz * q.y, tzz = tz * q.z;
    return Matrix3(1.0f - (tyy + tzz), txy - twz, txz + twy,
                   txy + twz, 1.0f - (txx + tzz), tyz - twx,
                   txz - twy, tyz + twx, 1.0f - (txx + tyy));
}

zeph::Vector3 QuatRotateVector(const zeph::Quaternion& q, const zeph::Vector3& v)
{
    const zeph::Vector3 u(q.x, q.y, q.z);
    const zeph::Vector3 c = u.crossProduct(v);
    const zeph::Vector3 cc = u.crossProduct(c);
    // This is the product q v q* written out for a unit quaternion. A quarter turn about z has w =
    // z = 0.707: (1, 0, 0) gets 1 in y from the first term and loses 1 in x to the second, giving
    // (0, 1, 0).
    return v + c * (2.0f * q.w) + cc * 2.0f;
}

float QuatNormalise(zeph::Quaternion& q)
{
    // The returned value is the squared length from before, not the length. The quaternion must
    // not be zero, as that would make every component NaN.
    const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    const float f = 1.0f / std::sqrt(n);
    q.w *= f;
    q.x *= f;
    q.y *= f;
    q.z *= f;
    return n;
}

zeph::Vector3 Vector3Negate(const zeph::Vector3& v) { return {-v.x, -v.y, -v.z}; }

bool IsFiniteFloat(float value) { return std::isfinite(value); }

Matrix3 Matrix3Multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row][col] = a[row][0] * b[0][col] + a[row][1] * b[1][col] + a[row][2] * b[2][col];
    return r;
}

Matrix3 MatrixFromEulerZYX(float zAngle, float yAngle, float xAngle)
{
    const float cx = std::cos(xAngle), sx = std::sin(xAngle);
    const float cy = std::cos(yAngle), sy = std::sin(yAngle);
    const float cz = std::cos(zAngle), sz = std::sin(zAngle);
    const Matrix3 rx(1, 0, 0, 0, cx, -sx, 0, sx, cx);
    const Matrix3 ry(cy, 0, sy, 0, 1, 0, -sy, 0, cy);
    const Matrix3 rz(cz, -sz, 0, sz, cz, 0, 0, 0, 1);
    // On a column vector the rightmost matrix acts first: the turn about z, then y, then x. Angles
    // are in radians.
    return Matrix3Multiply(rx, Matrix3Multiply(ry, rz));
}

// Splits M into Q * D * U by making the columns orthonormal one after another: Q is the rotation,
// d the scale, and u the shear of the xy, xz and yz pairs. The three columns must be independent,
// because a zero or dependent column leads to a division by zero.
void QduDecompose(const Matrix3& m, Matrix3& q, zeph::Vector3& d, zeph::Vector3& u)
{
    const zeph::Vector3 m0(m[0][0], m[1][0], m[2][0]);
    const zeph::Vector3 m1(m[0][1], m[1][1], m[2][1]);
    const zeph::Vector3 m2(m[0][2], m[1][2], m[2][2]);
    auto unit = [](const zeph::Vector3& v) { return v * (1.0f / std::sqrt(v.squaredLength())); };

    zeph::Vector3 q0 = unit(m0);
    zeph::Vector3 q1 = unit(m1 - q0 * q0.dotProduct(m1));
    // Both projections use m2 itself, not the partly reduced vector.
    zeph::Vector3 q2 = unit(m2 - q0 * q0.dotProduct(m2) - q1 * q1.dotProduct(m2));

    // The determinant is negative for a mirroring matrix, and negating all three columns flips its
    // sign. For the diagonal -1, 1, 1 this gives Q as half a turn about x and the scale (-1, -1,
    // -1), so a single mirrored axis comes back as three negative scales.
    const float det = q0.dotProduct(q1.crossProduct(q2));
    if (det < 0.0f) {
        // Keep Q a pure rotation: the sign goes into the scale.
        q0 = -q0;
        q1 = -q1;
        q2 = -q2;
    }
    q = Matrix3(q0.x, q1.x, q2.x, q0.y, q1.y, q2.y, q0.z, q1.z, q2.z);

    // R = Q^T * M, upper triangle only.
    const float r00 = q0.dotProduct(m0), r01 = q0.dotProduct(m1), r02 = q0.dotProduct(m2);
    const float r11 = q1.dotProduct(m1), r12 = q1.dotProduct(m2);
    const float r22 = q2.dotProduct(m2);
    d = zeph::Vector3(r00, r11, r22);
    const float inv00 = 1.0f / r00;
    // Dividing each row of R by its diagonal element takes the scale out and leaves the pure
    // shear.
    u = zeph::Vector3(r01 * inv00, r02 * inv00, r12 / r11);
}

void DecomposeTransform(const zeph::Matrix4& transform, zeph::Vector3& position,
                        zeph::Quaternion& orientation, zeph::Vector3& scale)
{
    const Matrix3 block(transform[0][0], transform[0][1], transform[0][2],
                        transform[1][0], transform[1][1], transform[1][2],
                        transform[2][0], transform[2][1], transform[2][2]);
    Matrix3 q;
    // The shear is not passed on, so the three results rebuild the transform only when it has
    // none.
    zeph::Vector3 shear;
    QduDecompose(block, q, scale, shear);
    orientation = QuatFromMatrix(q);
    position = zeph::Vector3(transform[0][3], transform[1][3], transform[2][3]);
}

// A run of delimiters separates like a single one, so " a  b " gives "a" and "b". Text of
// delimiters only gives no token, while empty text gives one empty token.
std::vector<std::string> TokeniseString(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> tokens;
    tokens.reserve(10);
    std::string::size_type start = 0;
    std::string::size_type pos;
    do {
        pos = text.find_first_of(delimiters, start);
        // The two are equal when the text opens with a delimiter, and both npos when it ends in
        // one; neither case adds a token.
        if (pos != start) {
            if (pos == std::string::npos) {
                tokens.push_back(text.substr(start));
                break;
            }
            tokens.push_back(text.substr(start, pos - start));
        }
        // npos + 1 wraps to 0, as the loop below relies on for a text of delimiters only.
        start = text.find_first_not_of(delimiters, pos + 1);
    } while (pos != std::string::npos);
    return tokens;
}

bool WildcardMatch(const std::string& pattern, const std::string& text)
{
    constexpr size_t none = std::string::npos;
    size_t p = 0, q = 0, r = none;
    while (p != text.size() && q != pattern.size()) {
        if (pattern[q] == '*') {
            r = q;
            ++q;
            if (q == pattern.size()) {
                p = text.size();
            } else {
                while (p != text.size() && text[p] != pattern[q]) ++p;
            }
        } else if (pattern[q] == text[p]) {
            ++p;
            ++q;
        } else if (r != none) {
            q = r;
            r = none;
        } else {
            return false;
        }
    }
    return p == text.size() && q == pattern.size();
}

std::string IntToDecimalString(int value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room. to_chars writes no NUL, hence the length from res.ptr.
    char buffer[16];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, res.ptr);
}

int ParseInt(const std::string& text)
{
    // This is the magnitude of the lowest int, one more than a positive number may have:
    // "-2147483648" is read in full, while "2147483648" gives 0.
    constexpr uint64_t maxMagnitude = uint64_t(std::numeric_limits<int>::max()) + 1;
    const DecimalPrefix n = ReadDecimalPrefix(text, maxMagnitude);
    if (!n.hasDigits) return 0;
    // A number that does not fit reads as 0, like one with no digits.
    if (n.negative) {
        if (n.magnitude > maxMagnitude) return 0;
        // Negated in 64 bits, because 2147483648 does not fit an int before the sign is applied.
        return static_cast<int>(-static_cast<int64_t>(n.magnitude));
    }
    if (n.magnitude >= maxMagnitude) return 0;
    return static_cast<int>(n.magnitude);
}

uint32_t ParseUInt(const std::string& text)
{
    constexpr uint64_t limit = std::numeric_limits<uint32_t>::max();
    const DecimalPrefix n = ReadDecimalPrefix(text, limit);
    if (!n.hasDigits) return 0;
    if (n.magnitude > limit) return 0;
    const uint32_t value = static_cast<uint32_t>(n.magnitude);
    // A minus sign wraps around modulo 2 to the 32nd: "-1" gives 4294967295.
    return n.negative ? 0u - value : value;
}

float ParseFloat(const std::string& text)
{
    const char* end = text.data() + text.size();
    const char* p = SkipSpace(text.data(), end);
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Only decimal and exponent forms count: no hexadecimal, no infinity or NaN words.
    const bool startsNumber = p != end && (IsDigit(*p) || (*p == '.' && p + 1 != end && IsDigit(p[1])));
    if (!startsNumber) return 0.0f;
    const float value = ReadUnsignedFloat(p, end);
    // The sign is applied last, so "-0" gives negative zero and an overflowing negative number
    // gives minus infinity.
    return negative ? -value : value;
}

namespace {
// Built at load time, so ParseVec3 and ParseVec4 must not be called from static initialisers that
// may run earlier. A comma does not separate: "1,2,3" is one token.
const std::string kVecDelimiters("\t\n ");
}

zeph::Vector3 ParseVec3(const std::string& text, const zeph::Vector3& defaultValue)
{
    const std::vector<std::string> tokens = TokeniseString(text, kVecDelimiters);
    // Only the number of tokens decides on the default. A piece that is no number reads as 0, so
    // "1 x 3" gives (1, 0, 3).
    if (tokens.size() != 3) return defaultValue;
    return {ParseFloat(tokens[0]), ParseFloat(tokens[1]), ParseFloat(tokens[2])};
}

std::array<float, 4> ParseVec4(const std::string& text)
{
    const std::vector<std::string> tokens = TokeniseString(text, kVecDelimiters);
    if (tokens.size() == 4)
        return {ParseFloat(tokens[0]), ParseFloat(tokens[1]), ParseFloat(tokens[2]), ParseFloat(tokens[3])};
    // Three numbers are completed with 1 as the fourth; a count other than three or four discards
    // the text altogether.
    if (tokens.size() == 3) return {ParseFloat(tokens[0]), ParseFloat(tokens[1]), ParseFloat(tokens[2]), 1.0f};
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

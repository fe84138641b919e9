/*
 * Checks the vector, quaternion, matrix, colour and text helpers with small inputs whose results
 * can be worked out by hand. Results that go through roots or trigonometry are mostly compared
 * within a tolerance by ExpectVec and ExpectQuat, while constants, parsed text and small integer
 * products are compared exactly. The table tests keep input and expected value in one row and name
 * the row when it fails. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "types/Colour.h"
#include "types/MathConstants.h"
#include "types/MathUtil.h"

using zeph::Matrix4;
using zeph::Quaternion;
using zeph::Vector3;

namespace {

// The tolerance is absolute and applies to each component by itself, so a caller comparing larger
// values may have to pass a wider one.
void ExpectVec(const Vector3& v, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Takes w first, the same order as the Quaternion constructor. A quaternion and its negative are
// the same rotation but do not compare equal here, so this also fixes the sign.
void ExpectQuat(const Quaternion& q, float w, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(q.w, w, tol);
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
}

}  // namespace

TEST(MathConstants, ExactSinglePrecisionValues)
{
    EXPECT_EQ(PI, static_cast<float>(4.0 * std::atan(1.0)));
    EXPECT_EQ(PI, 3.14159274f);
    EXPECT_EQ(TWO_PI, 6.28318548f);
    EXPECT_EQ(DEG2RAD, 0.0174532942f);
    // One unit in the last place above pi/180 rounded to single precision.
    EXPECT_EQ(DEG2RAD, std::nextafter(static_cast<float>(M_PI / 180.0), 1.0f));
    EXPECT_EQ(RAD2DEG, 57.2957764f);
    // isinf accepts both infinities, so the second condition pins the sign.
    EXPECT_TRUE(std::isinf(POS_INFINITY) && POS_INFINITY > 0);
}

TEST(Vector3Ops, NormaliseLeavesTinyVectorsAlone)
{
    Vector3 tiny(0, 0, 1e-9f);
    // The return value is the length before scaling, and it is reported even when the vector is
    // too short to be scaled.
    EXPECT_FLOAT_EQ(tiny.normalise(), 1e-9f);
    EXPECT_EQ(tiny, Vector3(0, 0, 1e-9f));

    Vector3 v(3, 0, 4);
    // sqrt(9 + 16) = 5, so the components become 3/5 and 4/5.
    EXPECT_FLOAT_EQ(v.normalise(), 5.0f);
    ExpectVec(v, 0.6f, 0, 0.8f);

    const Vector3 src(0, 2, 0);
    ExpectVec(src.normalisedCopy(), 0, 1, 0);
    EXPECT_EQ(src, Vector3(0, 2, 0));

    ExpectVec(Vector3(1, 0, 0).crossProduct(Vector3(0, 1, 0)), 0, 0, 1);
    ExpectVec(Vector3Negate(Vector3(1, -2, 3)), -1, 2, -3);
    // Floats near 3 are about 2.4e-7 apart, so 3.0001 is a different value, and the comparison
    // grants it no tolerance.
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.0001f));
    EXPECT_FALSE(Vector3(1, 2, 3) != Vector3(1, 2, 3));
}

TEST(Vector3Ops, RotationToCoversSameOppositeAndQuarterTurn)
{
    ExpectQuat(Vector3(1, 0, 0).getRotationTo(Vector3(1, 0, 0)), 1, 0, 0, 0);
    // Opposite: (1,0,0) x source is zero, so the axis falls back to (0,1,0) x source = -z.
    const Quaternion half = Vector3(1, 0, 0).getRotationTo(Vector3(-1, 0, 0));
    // PI * 0.5f is not exactly a right angle, so its cosine is a tiny non-zero number; the
    // expected w is computed the same way.
    ExpectQuat(half, std::cos(PI * 0.5f), 0, 0, -1);
    ExpectVec(QuatRotateVector(half, Vector3(1, 0, 0)), -1, 0, 0, 1e-6f);

    // A quarter turn stores half its angle: cos 45 and sin 45 degrees are both 0.7071068, here
    // about +z.
    ExpectQuat(Vector3(1, 0, 0).getRotationTo(Vector3(0, 1, 0)), 0.7071068f, 0, 0, 0.7071068f);
    // Source and destination need not be unit length.
    const Quaternion q = Vector3(0, -5, 0).getRotationTo(Vector3(3, 0, 0));
    ExpectVec(QuatRotateVector(q, Vector3(0, -1, 0)), 1, 0, 0, 1e-6f);
    // The quaternion product rotates by the right-hand factor first.
    const Vector3 v(0.3f, -0.2f, 0.9f);
    const Vector3 composed = (q * half) * v;
    const Vector3 stepwise = q * (half * v);
    ExpectVec(composed, stepwise.x, stepwise.y, stepwise.z);
}

TEST(Vector3Ops, RotationToWithNaNDoesNotTakeTheShortcuts)
{
    // Both shortcuts give a finite w: 1 for equal directions, about 0 for opposite ones. A NaN in
    // the input must therefore show up in w and not turn into a plausible rotation.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternion q = Vector3(nan, 0, 0).getRotationTo(Vector3(1, 0, 0));
    EXPECT_FALSE(IsFiniteFloat(q.w));
}

TEST(QuatHelpers, FromMatrixTraceAndDiagonalPaths)
{
    // The identity has trace 3. The other three are half turns with trace -1, where w is 0 and the
    // axis has to come from the largest diagonal element: index 0 for (1,-1,-1), index 2 for
    // (-1,-1,1).
    struct Case {
        Matrix3 m;
        Quaternion expected;
    } cases[] = {
        {Matrix3(), {1, 0, 0, 0}},
        {Matrix3(1, 0, 0, 0, -1, 0, 0, 0, -1), {0, 1, 0, 0}},
        // Half a turn about (1,1,0)/sqrt2: trace -1 and a tie on the diagonal keeps index 0.
        {Matrix3(0, 1, 0, 1, 0, 0, 0, 0, -1), {0, 0.7071068f, 0.7071068f, 0}},
        {Matrix3(-1, 0, 0, 0, -1, 0, 0, 0, 1), {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected.x << ' ' << c.expected.y << ' ' << c.expected.z);
        ExpectQuat(QuatFromMatrix(c.m), c.expected.w, c.expected.x, c.expected.y, c.expected.z);
    }
    // Round trip through the rotation matrix of a general rotation.
    Quaternion q(0.5f, 0.5f, -0.5f, 0.5f);
    // The trace here is 4 * 0.25 - 1 = 0. The sign must survive too: -q would describe the same
    // rotation but fail the comparison.
    const Quaternion back = QuatFromMatrix(QuatToMatrix(q));
    ExpectQuat(back, q.w, q.x, q.y, q.z);
}

TEST(QuatHelpers, NormaliseAndRotate)
{
    Quaternion q(2, 0, 0, 0);
    // Returns the squared length, 2 * 2 = 4, unlike Vector3::normalise, which returns the length
    // itself.
    EXPECT_FLOAT_EQ(QuatNormalise(q), 4.0f);
    ExpectQuat(q, 1, 0, 0, 0);

    const float h = std::sqrt(0.5f);
    // A quarter turn about +z turns x toward y (right-handed).
    ExpectVec(QuatRotateVector(Quaternion(h, 0, 0, h), Vector3(1, 0, 0)), 0, 1, 0);
    ExpectVec(QuatRotateVector(Quaternion(h, h, 0, 0), Vector3(0, 1, 0)), 0, 0, 1);
}

TEST(MatrixHelpers, EulerZYXOrderAndProduct)
{
    // The first argument is the angle about z. Column 0 of the matrix is the image of the x axis,
    // so it must read (0,1,0).
    const Matrix3 rz = MatrixFromEulerZYX(PI / 2, 0, 0);
    const Vector3 x(1, 0, 0);
    ExpectVec(Vector3(rz[0][0], rz[1][0], rz[2][0]), 0, 1, 0);

    // Rx(x) * Ry(y) * Rz(z): z turns first. Take z = y = a quarter turn: x -> y by z, y stays
    // under Ry, then Rx by a quarter turn sends y to z.
    const Matrix3 m = MatrixFromEulerZYX(PI / 2, PI / 2, PI / 2);
    // Multiplying by (1,0,0) leaves just column 0, so the products with y and z are left out.
    const Vector3 image(m[0][0] * x.x, m[1][0] * x.x, m[2][0] * x.x);
    ExpectVec(image, 0, 0, 1);

    const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Matrix3 b(9, 8, 7, 6, 5, 4, 3, 2, 1);
    // Row times column with a on the left: the first element is 1*9 + 2*6 + 3*3 = 30. Whole
    // numbers this small are exact in a float, so no tolerance is needed.
    EXPECT_EQ(Matrix3Multiply(a, b), Matrix3(30, 24, 18, 84, 69, 54, 138, 114, 90));
}

TEST(MatrixHelpers, QduKeepsReflectionOutOfQ)
{
    Matrix3 q;
    Vector3 d, u;
    // This matrix has determinant -1, which a rotation cannot have. Q stays a proper rotation and
    // the signs move into d: diag(1,-1,-1) times diag(-1,-1,-1) gives back diag(-1,1,1).
    QduDecompose(Matrix3(-1, 0, 0, 0, 1, 0, 0, 0, 1), q, d, u);
    EXPECT_EQ(q, Matrix3(1, 0, 0, 0, -1, 0, 0, 0, -1));
    ExpectVec(d, -1, -1, -1);
    ExpectVec(u, 0, 0, 0);

    // Scale times a shear: M = D-scaled columns with an xy shear of 0.5.
    QduDecompose(Matrix3(2, 1, 0, 0, 3, 0, 0, 0, 4), q, d, u);
    EXPECT_EQ(q, Matrix3());
    ExpectVec(d, 2, 3, 4);
    // The first row is 2 and 1, so the xy shear is 1 / 2 = 0.5 once the scale is divided out.
    ExpectVec(u, 0.5f, 0, 0);
}

TEST(MatrixHelpers, DecomposeTransformRecoversItsParts)
{
    const Quaternion rot = Vector3(1, 0, 0).getRotationTo(Vector3(0, 1, 1));
    Matrix4 t = Matrix4::makeTransform(Vector3(5, -6, 7), Vector3(2, 3, 4), rot);
    t[3][0] = 99;  // the fourth row is not read
    Vector3 pos, scale;
    Quaternion orient;
    DecomposeTransform(t, pos, orient, scale);
    ExpectVec(pos, 5, -6, 7);
    // The scale has to be recovered from rotated and scaled columns, and floats from 4 upwards are
    // already 4.8e-7 apart, so it gets a wider tolerance.
    ExpectVec(scale, 2, 3, 4, 1e-5f);
    ExpectQuat(orient, rot.w, rot.x, rot.y, rot.z, 1e-6f);
}

TEST(ColourHelpers, PackingTruncatesAndWraps)
{
    // Each channel is multiplied by 255, cut to an integer and reduced to its low byte, with alpha
    // on top. So 1.5 gives 382 = 0x17E and keeps 0x7E, and -0.5 gives -127 and keeps 0x81. The low
    // byte of the upper integer limit is FF and that of the lower limit is 00, which explains the
    // last row.
    struct Case {
        zeph::ColourValue c;
        uint32_t argb;
    } cases[] = {
        {{1, 1, 1, 1}, 0xFFFFFFFFu},
        {{0.5f, 0.5f, 0.5f, 1}, 0xFF7F7F7Fu},  // 127.5 truncates
        {{1.5f, 0, 0, 1}, 0xFF7E0000u},        // 382 wraps
        {{-0.5f, 0, 0, 0}, 0x00810000u},       // -127 wraps
        {{0, 0, 0, 0}, 0u},
        // Out of the 32-bit range or NaN: nearest limit, NaN as 0.
        {{1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), 1}, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColourToARGB(c.c), c.argb) << std::hex << c.argb;
        // The overload with four separate floats must pack exactly like the one taking a
        // ColourValue.
        EXPECT_EQ(ColourToARGB(c.c.r, c.c.g, c.c.b, c.c.a), c.argb);
    }
    EXPECT_EQ(ColourFromARGB(0xFF0000FFu), zeph::ColourValue(0, 0, 1, 1));
    // One step of a channel is 1/255 = 0.003921569.
    EXPECT_FLOAT_EQ(ColourFromARGB(0x00010000u).r, 0.003921569f);
}

TEST(TextHelpers, TokeniseString)
{
    // A carriage return is not a delimiter here, so it stays inside a token or forms one of its
    // own.
    const std::string delims("\t\n ");
    using Tokens = std::vector<std::string>;
    // Runs of delimiters yield no empty tokens, and text made of delimiters alone yields no token.
    // Empty text is the exception: it yields one empty token.
    struct Case {
        const char* text;
        Tokens tokens;
    } cases[] = {
        {"  1  2 3 ", {"1", "2", "3"}},
        {"1 2 3 \r\n", {"1", "2", "3", "\r"}},
        {"1 2 3\r", {"1", "2", "3\r"}},
        {"", {""}},
        {" \t\n ", {}},
        {"a", {"a"}},
        {"\ta\n\nb", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TokeniseString(c.text, delims), c.tokens) << '"' << c.text << '"';
}

TEST(TextHelpers, ParseVectors)
{
    // None of the rows spells these numbers, so a result equal to def can only be the fallback.
    const Vector3 def(7, 8, 9);
    // The token count decides first: anything but three gives the default. Each token is then read
    // up to its first unusable character, so "3\r" is 3 and "x" is 0, while a "\r" standing alone
    // is a fourth token and rejects the text.
    struct Case3 {
        const char* text;
        Vector3 expected;
    } cases3[] = {
        {"1 2 3", {1, 2, 3}},
        {"  -1.5\t2e2\n.25 ", {-1.5f, 200, 0.25f}},
        {"1 2 3\r", {1, 2, 3}},
        {"1 2 3 \r\n", def},
        {"1 2", def},
        {"1 2 3 4", def},
        {"x 2 +3", {0, 2, 3}},
        {"inf nan 0x10", {0, 0, 0}},
        {"1e999 -1e999 1e-999", {POS_INFINITY, -POS_INFINITY, 0}},
        {"", def},
    };
    for (const Case3& c : cases3) EXPECT_EQ(ParseVec3(c.text, def), c.expected) << '"' << c.text << '"';

    using V4 = std::array<float, 4>;
    // Three numbers are accepted with w set to 1; two or five give the default (0,0,0,1).
    EXPECT_EQ(ParseVec4("1 2"), (V4{0, 0, 0, 1}));
    EXPECT_EQ(ParseVec4("1 0 0"), (V4{1, 0, 0, 1}));
    EXPECT_EQ(ParseVec4("0.5 0.25 1 0"), (V4{0.5f, 0.25f, 1, 0}));
    EXPECT_EQ(ParseVec4("1 2 3 4 5"), (V4{0, 0, 0, 1}));
}

TEST(TextHelpers, WildcardMatch)
{
    // A star followed by more pattern may stand for nothing, as "*b" matches "b", but a trailing
    // star needs at least one character. In "a*bd" against "abbd" the first b after the a is not
    // followed by d, so the search must go on to the next one. Case counts, and a question mark is
    // no wildcard.
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"a*c", "abbbc", true},     {"*b", "b", true},           {"a*", "ab", true},
        {"a*", "a", false},         {"*", "", false},            {"", "", true},
        {"ShapeCapsule", "shapecapsule", false},                 {"Shape*", "ShapeBox01", true},
        {"a*bd", "abbd", true},     {"*ab", "aab", true},        {"a*b", "abc", false},
        {"abc", "ab", false},       {"", "a", false},            {"?", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(TextHelpers, IntegerTextThatDoesNotFitReadsZero)
{
    // The smallest int has no positive counterpart, so a conversion that simply negates its
    // argument would overflow here.
    EXPECT_EQ(IntToDecimalString(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(IntToDecimalString(0), "0");
    EXPECT_EQ(IntToDecimalString(1234567), "1234567");

    // Leading white space and one sign are accepted, and reading stops at the first non-digit. A
    // value outside the int range gives 0 and is not clamped to the nearest limit.
    struct IntCase {
        const char* text;
        int value;
    } ints[] = {
        {" 42abc", 42},          {"abc", 0},   {"", 0},      {"-17", -17},     {"+8", 8},
        {"2147483647", 2147483647},            {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", 0},                     {"99999999999", 0},                {"-2147483649", 0},
        {"-99999999999999999999999", 0},       {"- 5", 0},
        {"\t\r\n 7", 7},
    };
    for (const IntCase& c : ints) EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';

    // A minus sign negates modulo 2^32, so -4294967295 reads as 1. The digits themselves must fit
    // 32 bits, otherwise the result is 0.
    struct UIntCase {
        const char* text;
        uint32_t value;
    } uints[] = {
        {"-1", 4294967295u},     {"4294967295", 4294967295u},   {"4294967296", 0u},
        {"-4294967295", 1u},     {"-4294967296", 0u},           {"0x10", 0u},
        {"16 ", 16u},            {"x", 0u},
    };
    for (const UIntCase& c : uints) EXPECT_EQ(ParseUInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(FloatChecks, IsFiniteFloat)
{
    EXPECT_TRUE(IsFiniteFloat(0.0f));
    EXPECT_TRUE(IsFiniteFloat(-std::numeric_limits<float>::max()));
    EXPECT_FALSE(IsFiniteFloat(POS_INFINITY));
    EXPECT_FALSE(IsFiniteFloat(-POS_INFINITY));
    EXPECT_FALSE(IsFiniteFloat(std::numeric_limits<float>::quiet_NaN()));
}

/*
 * Does exact base-ten arithmetic on a signed 64-bit mantissa with a count of decimals, so 12.50 is
 * 1250 at scale 2. Operations that can fail return false and set their out parameter only on
 * success. Sums and comparisons first bring both operands to the larger scale, while products and
 * quotients work on unsigned magnitudes and restore the sign at the end. Products and roundings
 * also record in m_nSide whether the stored value lies above (1) or below (-1) the exact one,
 * which a later Round uses to settle ties.
 */
#include "FormEngine/CDecimal.h"
#include <algorithm>

namespace FormEngine {

namespace {

// Indexed by exponent. 10^18 is the last power of ten an int64_t holds, so a scale difference used
// as index must not exceed 18.
constexpr int64_t kPow10[19] = {1LL,
                                10LL,
                                100LL,
                                1000LL,
                                10000LL,
                                100000LL,
                                1000000LL,
                                10000000LL,
                                100000000LL,
                                1000000000LL,
                                10000000000LL,
                                100000000000LL,
                                1000000000000LL,
                                10000000000000LL,
                                100000000000000LL,
                                1000000000000000LL,
                                10000000000000000LL,
                                100000000000000000LL,
                                1000000000000000000LL};

// Magnitudes as unsigned so that INT64_MIN has one too.
uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

bool Signed(uint64_t magnitude, bool negative, int64_t& out)
{
    if (negative) {
        if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return false;
        // The magnitude 2^63 exists only on the negative side and is mapped by hand, because
        // casting it to int64_t and negating would overflow.
        out = magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
        return true;
    }
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(magnitude);
    return true;
}

// q rounded half away from zero from the dropped remainder of a division by divisor.
bool RoundQuotient(uint64_t q, uint64_t remainder, uint64_t divisor, uint64_t& out)
{
    // remainder >= divisor - remainder, written without overflow.
    if (remainder >= divisor - remainder) return !__builtin_add_overflow(q, 1, &out);
    out = q;
    return true;
}

// An unsigned 128-bit number in 32-bit limbs, enough for the product of two mantissas.
class Wide {
public:
    static Wide Product(uint64_t a, uint64_t b)
    {
        Wide w;
        const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
        // Schoolbook multiplication on 32-bit halves: parts[i][j] weighs 2^(32*(i+j)), which is
        // why it is added starting at limb i + j.
        const uint64_t parts[2][2] = {{a0 * b0, a0 * b1}, {a1 * b0, a1 * b1}};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) w.AddAt(i + j, parts[i][j]);
        return w;
    }
    // Remainder of the division.
    uint32_t DivideBy10()
    {
        uint64_t rest = 0;
        // Goes from the highest limb down, as on paper. rest stays below 10, so cur is below 10 *
        // 2^32 and each quotient digit fits its 32-bit limb.
        for (int i = 3; i >= 0; --i) {
            const uint64_t cur = (rest << 32) | m_limb[i];
            m_limb[i] = static_cast<uint32_t>(cur / 10);
            rest = cur % 10;
        }
        return static_cast<uint32_t>(rest);
    }
    bool FitsIn(uint64_t limit) const { return m_limb[2] == 0 && m_limb[3] == 0 && Low() <= limit; }
    uint64_t Low() const { return (static_cast<uint64_t>(m_limb[1]) << 32) | m_limb[0]; }

private:
    void AddAt(int limb, uint64_t value)
    {
        uint64_t carry = value;
        // The low half goes into this limb, and the high half plus the overflow of the sum moves
        // on to the next, until nothing is left to carry.
        for (int i = limb; i < 4 && carry != 0; ++i) {
            const uint64_t sum = static_cast<uint64_t>(m_limb[i]) + (carry & 0xFFFFFFFFu);
            m_limb[i] = static_cast<uint32_t>(sum);
            carry = (carry >> 32) + (sum >> 32);
        }
    }
    uint32_t m_limb[4] = {0, 0, 0, 0};
};

} // namespace

CDecimal::CDecimal(int64_t mantissa, int scale) : m_nMantissa(mantissa), m_nScale(std::clamp(scale, 0, kMaxScale)) {}

CDecimal CDecimal::FromInt(int64_t value) { return CDecimal(value, 0); }

// Accepts an optional sign, digits and at most one point, without spaces. "-12.50" gives mantissa
// -1250 at scale 2, so trailing zeros count against kMaxScale. ".5" and "5." pass, while "." and
// "-" fail for having no digit.
bool CDecimal::Parse(const std::wstring& text, CDecimal& out)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    uint64_t magnitude = 0;
    int digits = 0;
    int scale = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'.' && !point) {
            point = true;
            continue;
        }
        if (c < L'0' || c > L'9') return false;
        if (point) {
            if (scale == kMaxScale) return false;
            ++scale;
        }
        if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
            __builtin_add_overflow(magnitude, static_cast<unsigned>(c - L'0'), &magnitude)) {
            return false;
        }
        ++digits;
    }
    int64_t mantissa = 0;
    if (digits == 0 || !Signed(magnitude, negative, mantissa)) return false;
    out = CDecimal(mantissa, scale);
    return true;
}

// Only ever adds decimals: 1.5 at scale 3 becomes 15 * 100 = 1500. Fewer decimals would need
// rounding, which is the work of Round.
bool CDecimal::Rescaled(int scale, CDecimal& out) const
{
    if (scale < m_nScale || scale > kMaxScale) return false;
    int64_t m = 0;
    if (__builtin_mul_overflow(m_nMantissa, kPow10[scale - m_nScale], &m)) return false;
    // Read before out is assigned, since out may be this very object, as in Divide.
    const int8_t side = m_nSide;
    out = CDecimal(m, scale);
    out.m_nSide = side;
    return true;
}

bool CDecimal::Add(const CDecimal& other, CDecimal& out) const
{
    int scale = std::max(m_nScale, other.m_nScale);
    CDecimal a, b;
    int64_t sum = 0;
    if (!Rescaled(scale, a) || !other.Rescaled(scale, b)) {
        // One side cannot carry the other's decimals; without trailing zeros it may.
        CDecimal na = Normalized(), nb = other.Normalized();
        // If neither side had trailing zeros to drop, another try would meet the same overflow.
        // This also ends the recursion, as normalized operands cannot shrink again.
        if (na.m_nScale == m_nScale && nb.m_nScale == other.m_nScale) return false;
        return na.Add(nb, out);
    }
    if (__builtin_add_overflow(a.m_nMantissa, b.m_nMantissa, &sum)) return false;
    out = CDecimal(sum, scale);
    out.m_nSide = Combined(a.m_nSide, b.m_nSide);
    return true;
}

bool CDecimal::Negate(CDecimal& out) const
{
    // INT64_MIN has no positive counterpart. Subtract fails with it too, because it adds the
    // negated operand.
    if (m_nMantissa == INT64_MIN) return false;
    // Negating turns a value that was too high into one that is too low, so the side flips along
    // with the sign.
    const int8_t side = static_cast<int8_t>(-m_nSide);
    out = CDecimal(-m_nMantissa, m_nScale);
    out.m_nSide = side;
    return true;
}

int8_t CDecimal::Combined(int8_t a, int8_t b)
{
    // Errors on opposite sides leave the side of their sum unknown.
    if (a == 0 || a == b) return b;
    return b == 0 ? a : 0;
}

bool CDecimal::Subtract(const CDecimal& other, CDecimal& out) const
{
    CDecimal negated;
    return other.Negate(negated) && Add(negated, out);
}

bool CDecimal::Multiply(const CDecimal& other, CDecimal& out) const
{
    // The exact 128-bit product, then as many of its last decimals dropped (rounded half up)
    // as it takes to fit a mantissa; only a whole part that does not fit is an overflow.
    Wide product = Wide::Product(Magnitude(m_nMantissa), Magnitude(other.m_nMantissa));
    int scale = m_nScale + other.m_nScale;
    uint32_t dropped = 0;
    bool inexact = false;
    // The limit is 2^63 rather than INT64_MAX so that a product equal to INT64_MIN can pass;
    // Signed refuses that magnitude later if the result is positive.
    while (scale > kMaxScale || !product.FitsIn(static_cast<uint64_t>(INT64_MAX) + 1)) {
        if (scale == 0) return false;
        // Only the digit dropped last decides the rounding; the earlier ones merely make the
        // result inexact. Dropping 9 and then 4 leaves a tail of .49, which rounds down.
        inexact = inexact || dropped != 0;
        dropped = product.DivideBy10();
        --scale;
    }
    inexact = inexact || dropped != 0;
    uint64_t q = product.Low();
    const bool up = dropped >= 5;
    if (up && __builtin_add_overflow(q, 1, &q)) return false;
    const bool negative = (m_nMantissa < 0) != (other.m_nMantissa < 0);
    int64_t m = 0;
    if (!Signed(q, negative, m)) return false;
    // Rounding up moved the magnitude above the exact product, rounding down below it.
    const int8_t side = !inexact ? 0 : (up != negative) ? 1 : -1;
    out = CDecimal(m, scale);
    out.m_nSide = side;
    return true;
}

bool CDecimal::Divide(const CDecimal& other, CDecimal& out) const
{
    if (other.IsZero()) return false;
    // Bring both to one scale, so the quotient of the mantissas is the quotient of the values.
    CDecimal a = Normalized(), b = other.Normalized();
    // Trailing zeros were removed first so that scaling up overflows as seldom as possible.
    int scale = std::max(a.m_nScale, b.m_nScale);
    if (!a.Rescaled(scale, a) || !b.Rescaled(scale, b)) return false;
    const bool negative = (a.m_nMantissa < 0) != (b.m_nMantissa < 0);
    const uint64_t divisor = Magnitude(b.m_nMantissa);
    uint64_t q = Magnitude(a.m_nMantissa) / divisor;
    uint64_t r = Magnitude(a.m_nMantissa) % divisor;
    // Counts the decimals produced so far. For 1 / 4, q = 0 and r = 1; the next steps give digit 2
    // with r = 2 and digit 5 with r = 0, so q = 25 at two digits is 0.25. The loop also ends at
    // kDivisionScale digits, and what remains in r then decides the rounding.
    int digits = 0;
    // Long division, one decimal at a time, while the quotient and the remainder fit.
    while (r != 0 && digits < kDivisionScale) {
        uint64_t r10 = 0, q10 = 0;
        if (__builtin_mul_overflow(r, 10u, &r10) || __builtin_mul_overflow(q, 10u, &q10)) break;
        uint64_t digit = r10 / divisor;
        if (__builtin_add_overflow(q10, digit, &q10) || q10 > static_cast<uint64_t>(INT64_MAX)) break;
        q = q10;
        r = r10 % divisor;
        ++digits;
    }
    int64_t m = 0;
    if (!RoundQuotient(q, r, divisor, q) || !Signed(q, negative, m)) return false;
    out = CDecimal(m, digits).Normalized();
    return true;
}

bool CDecimal::Round(int scale, CDecimal& out) const
{
    scale = std::clamp(scale, 0, kMaxScale);
    // Nothing to drop, only zeros to append, which fails if the mantissa has no room for them.
    if (scale >= m_nScale) return Rescaled(scale, out);
    // For 2.345 at scale 2 the divisor is 10, giving q = 234 and remainder 5, which rounds to
    // 2.35. Working on the magnitude makes -2.345 become -2.35.
    const uint64_t divisor = static_cast<uint64_t>(kPow10[m_nScale - scale]);
    const uint64_t magnitude = Magnitude(m_nMantissa);
    const uint64_t remainder = magnitude % divisor;
    const bool negative = m_nMantissa < 0;
    uint64_t q = magnitude / divisor;
    // A value exactly half way only because a product's dropped decimals were rounded up lies
    // below the half: it rounds toward zero, as the exact product does.
    const bool tieFromAbove = remainder == divisor - remainder && m_nSide == (negative ? -1 : 1);
    // Example: an exact product just under 2.345 that was stored as 2.345 with side 1 keeps q =
    // 234 and gives 2.34.
    if (!tieFromAbove && !RoundQuotient(q, remainder, divisor, q)) return false;
    int64_t m = 0;
    if (!Signed(q, negative, m)) return false;
    const bool up = q != magnitude / divisor;
    // With nothing dropped the earlier side still holds; otherwise this rounding outweighs it and
    // sets the side anew.
    const int8_t side = remainder == 0 ? m_nSide : (up != negative) ? 1 : -1;
    out = CDecimal(m, scale);
    out.m_nSide = side;
    return true;
}

int CDecimal::Compare(const CDecimal& other) const
{
    // Zero counts as non-negative here. Past this line both operands have the same sign, which the
    // fallback below depends on.
    if ((m_nMantissa < 0) != (other.m_nMantissa < 0)) return m_nMantissa < 0 ? -1 : 1;
    const int scale = std::max(m_nScale, other.m_nScale);
    CDecimal a, b;
    // At most one of these fails, because the operand already at the larger scale is multiplied by
    // 1.
    const bool fitA = Rescaled(scale, a), fitB = other.Rescaled(scale, b);
    if (fitA && fitB) return a.m_nMantissa < b.m_nMantissa ? -1 : a.m_nMantissa > b.m_nMantissa ? 1 : 0;
    // The side that cannot be scaled up is the one of larger magnitude.
    const bool thisLarger = !fitA;
    const int sign = m_nMantissa < 0 ? -1 : 1;
    return thisLarger ? sign : -sign;
}

// 1.500 (1500 at scale 3) becomes 15 at scale 1, and zero ends at scale 0. The value is unchanged,
// so the copy keeps its side.
CDecimal CDecimal::Normalized() const
{
    CDecimal d = *this;
    while (d.m_nScale > 0 && d.m_nMantissa % 10 == 0) {
        d.m_nMantissa /= 10;
        --d.m_nScale;
    }
    return d;
}

std::wstring CDecimal::ToString() const
{
    std::wstring digits = std::to_wstring(Magnitude(m_nMantissa));
    if (m_nScale > 0) {
        // Pads so that a digit stands before the point: 5 at scale 2 becomes "005" and then
        // "0.05".
        if (digits.size() <= static_cast<size_t>(m_nScale)) digits.insert(0, m_nScale + 1 - digits.size(), L'0');
        digits.insert(digits.size() - m_nScale, 1, L'.');
    }
    if (m_nMantissa < 0) digits.insert(0, 1, L'-');
    return digits;
}

// An empty string means the value cannot be held at that scale; NormalizeFieldValue tests for it.
std::wstring CDecimal::ToString(int scale) const
{
    CDecimal rounded;
    if (!Round(scale, rounded)) return std::wstring();
    return rounded.ToString();
}

} // namespace FormEngine

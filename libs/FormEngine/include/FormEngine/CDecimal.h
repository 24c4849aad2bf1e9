#pragma once
#include <cstdint>
#include <string>

namespace FormEngine {

// An exact decimal number: a 64-bit mantissa scaled by a power of ten (0 to 18 decimals).
// Tax amounts need exact cents, so no binary floating point is used anywhere; every
// operation checks for overflow and answers false instead of a wrong result.
// A product with more decimals than fit keeps the side its dropped decimals lay on, so that
// rounding it to fewer decimals later rounds the exact product once, not a rounded one again.
class CDecimal {
public:
    static constexpr int kMaxScale = 18;
    // Decimals a quotient keeps before it is rounded half up.
    static constexpr int kDivisionScale = 10;

    CDecimal() = default;
    CDecimal(int64_t mantissa, int scale);
    static CDecimal FromInt(int64_t value);

    // Optional sign, digits, optional point and digits ("-12.50", "3", ".5"); nothing else.
    [[nodiscard]] static bool Parse(const std::wstring& text, CDecimal& out);

    int64_t Mantissa() const { return m_nMantissa; }
    int Scale() const { return m_nScale; }
    bool IsZero() const { return m_nMantissa == 0; }
    bool IsNegative() const { return m_nMantissa < 0; }

    [[nodiscard]] bool Add(const CDecimal& other, CDecimal& out) const;
    [[nodiscard]] bool Subtract(const CDecimal& other, CDecimal& out) const;
    [[nodiscard]] bool Multiply(const CDecimal& other, CDecimal& out) const;
    // False for a zero divisor or an overflow.
    [[nodiscard]] bool Divide(const CDecimal& other, CDecimal& out) const;
    [[nodiscard]] bool Negate(CDecimal& out) const;
    // To scale decimals, halves away from zero (2.345 -> 2.35, -2.345 -> -2.35).
    [[nodiscard]] bool Round(int scale, CDecimal& out) const;
    // -1, 0 or 1; exact for every pair of values.
    int Compare(const CDecimal& other) const;
    bool operator==(const CDecimal& other) const { return Compare(other) == 0; }

    // With exactly Scale() decimals.
    std::wstring ToString() const;
    // Rounded half up to scale decimals, written with exactly that many; empty on overflow.
    std::wstring ToString(int scale) const;
    // Without trailing zeros after the point.
    CDecimal Normalized() const;

private:
    [[nodiscard]] bool Rescaled(int scale, CDecimal& out) const; // only to more decimals

    // The side of the exact value the mantissa lies on after a product dropped decimals:
    // 1 above it, -1 below it, 0 exact (or not known).
    static int8_t Combined(int8_t a, int8_t b);

    int64_t m_nMantissa = 0;
    int m_nScale = 0;
    int8_t m_nSide = 0;
};

} // namespace FormEngine

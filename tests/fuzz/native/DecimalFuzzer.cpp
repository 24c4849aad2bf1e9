// Exact decimals from their text: two numbers (the input split at its first ';') parsed,
// written back, rounded and combined, with the properties every answer must have.
#include "FuzzInput.h"
#include "FormEngine/CDecimal.h"

using namespace FormEngine;

namespace {

// Tests decimal arithmetic by laws that must hold for whatever numbers the input gives, with no
// table of expected results. The entry point parses the text on each side of the first ';', runs
// CheckOne on each number that parses, and runs CheckPair only when both do.
void CheckOne(const CDecimal& d)
{
    CDecimal back;
    // Mantissa and scale are compared, not just the value, so 1.50 must not come back as 1.5.
    FUZZ_CHECK(CDecimal::Parse(d.ToString(), back) && back.Mantissa() == d.Mantissa() && back.Scale() == d.Scale());
    const CDecimal normal = d.Normalized();
    FUZZ_CHECK(normal.Compare(d) == 0 && d.Compare(normal) == 0);
    for (int scale = 0; scale <= CDecimal::kMaxScale; ++scale) {
        CDecimal rounded;
        const std::wstring written = d.ToString(scale);
        if (!d.Round(scale, rounded)) {
            FUZZ_CHECK(written.empty());
            continue;
        }
        FUZZ_CHECK(rounded.Scale() == scale && written == rounded.ToString());
        // Half away from zero: never more than half a unit of the last kept decimal away.
        CDecimal diff, twice;
        // Doubling the difference avoids halving the unit. For 2.345 at scale 2, rounded is 2.35,
        // the difference -0.005 and its double -0.010, which just meets the bound of -0.01.
        if (d.Subtract(rounded, diff) && diff.Add(diff, twice)) FUZZ_CHECK(twice.Compare(CDecimal(1, scale)) <= 0 && twice.Compare(CDecimal(-1, scale)) >= 0);
    }
    CDecimal negated;
    if (d.Negate(negated)) FUZZ_CHECK(d.IsZero() ? negated.IsZero() : negated.IsNegative() != d.IsNegative());
}

void CheckPair(const CDecimal& a, const CDecimal& b)
{
    FUZZ_CHECK(a.Compare(b) == -b.Compare(a));
    CDecimal sum, back, product, other, quotient;
    if (a.Add(b, sum)) {
        FUZZ_CHECK(b.Add(a, other) && other.Compare(sum) == 0);
        if (sum.Subtract(b, back)) FUZZ_CHECK(back.Compare(a) == 0);
        // The comparison is strict for a positive b, so a sum that lost a tiny b to rounding would
        // fail.
        FUZZ_CHECK(b.IsNegative() || b.IsZero() ? sum.Compare(a) <= 0 : sum.Compare(a) > 0);
    }
    if (a.Multiply(b, product)) {
        FUZZ_CHECK(b.Multiply(a, other) && other.Compare(product) == 0);
        FUZZ_CHECK(product.IsZero() || product.IsNegative() == (a.IsNegative() != b.IsNegative()));
    }
    if (b.IsZero()) FUZZ_CHECK(!a.Divide(b, quotient));
    else if (a.Divide(b, quotient)) FUZZ_CHECK(quotient.IsZero() || quotient.IsNegative() == (a.IsNegative() != b.IsNegative()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text;
    if (!FuzzInput::AsText(data, size, text)) return 0;
    const size_t split = text.find(L';');
    CDecimal a, b;
    // Without a ';' split is npos and substr takes the whole text, so a lone number is still
    // checked.
    const bool okA = CDecimal::Parse(text.substr(0, split), a);
    if (okA) CheckOne(a);
    if (split == std::wstring::npos) return 0;
    const bool okB = CDecimal::Parse(text.substr(split + 1), b);
    if (okB) CheckOne(b);
    if (okA && okB) CheckPair(a, b);
    return 0;
}

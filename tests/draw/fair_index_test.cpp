#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw/draw.h"
#include "platform/core/crt.h"

namespace {

const std::vector<unsigned> kSeeds = {1u, 2u, 12345u, 0xDEADBEEFu};

TEST(FairIndex, StaysInsideThePoolAndReachesItsUpperHalf) {
    const std::vector<INT_PTR> sizes = {
        1, 2, 3, 7, 1000, 32767, 32768, 32769, 40000, 1'000'000, (INT_PTR{1} << 31) - 1};
    for (INT_PTR size : sizes) {
        for (unsigned seed : kSeeds) {
            SCOPED_TRACE("size " + std::to_string(size) + " seed " + std::to_string(seed));
            crt::srand(seed);
            int outside = 0;
            int upperHalf = 0;
            for (int i = 0; i < 20'000; ++i) {
                const INT_PTR index = draw::FairIndex(size);
                if (index < 0 || index >= size)
                    ++outside;
                else if (index >= size / 2)
                    ++upperHalf;
            }
            EXPECT_EQ(outside, 0);
            // Half the pool missed in 20,000 draws would mean the top bits never come.
            if (size > 1) {
                EXPECT_GT(upperHalf, 0);
            }
        }
    }
}

// When the size divides 2^15 no draw is ever thrown back, so one rand() makes one index.
TEST(FairIndex, IsThePlainRemainderWhenTheSizeDividesTheRange) {
    for (INT_PTR size : {INT_PTR{2}, INT_PTR{1024}, INT_PTR{32768}}) {
        for (unsigned seed : kSeeds) {
            SCOPED_TRACE("size " + std::to_string(size) + " seed " + std::to_string(seed));
            constexpr int kDraws = 10'000;
            std::vector<INT_PTR> fair, plain;
            crt::srand(seed);
            for (int i = 0; i < kDraws; ++i)
                fair.push_back(draw::FairIndex(size));
            const int after = crt::rand();
            crt::srand(seed);
            for (int i = 0; i < kDraws; ++i)
                plain.push_back(crt::rand() % size);
            EXPECT_EQ(fair, plain);
            EXPECT_EQ(crt::rand(), after) << "draws took more than one rand() each";
        }
    }
}

// With 2,000,000 draws from 40,000 the chance that a given index is missed is
// (1 - 1/40000)^2e6, about e^-50, so any miss means an index cannot be drawn.
TEST(FairIndex, DrawsEveryIndexOfAPoolLargerThanTheGeneratorRange) {
    constexpr INT_PTR kSize = 40'000;
    for (unsigned seed : {7u, 20240601u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        crt::srand(seed);
        std::vector<bool> seen(kSize);
        long aboveRange = 0;
        for (int i = 0; i < 2'000'000; ++i) {
            const INT_PTR index = draw::FairIndex(kSize);
            ASSERT_TRUE(index >= 0 && index < kSize) << index;
            seen[static_cast<std::size_t>(index)] = true;
            if (index >= 32768)
                ++aboveRange;
        }
        EXPECT_GT(aboveRange, 0) << "no index at or above 32768";
        INT_PTR missing = 0, firstMissing = -1;
        for (INT_PTR i = 0; i < kSize; ++i) {
            if (!seen[static_cast<std::size_t>(i)]) {
                ++missing;
                if (firstMissing < 0)
                    firstMissing = i;
            }
        }
        EXPECT_EQ(missing, 0) << "first missing index " << firstMissing;
    }
}

// Pearson's statistic of the counts against equal chances.
double ChiSquare(const std::vector<long>& counts, long draws) {
    const double expected = static_cast<double>(draws) / static_cast<double>(counts.size());
    double sum = 0;
    for (long c : counts) {
        const double d = static_cast<double>(c) - expected;
        sum += d * d / expected;
    }
    return sum;
}

// The upper 0.001 point of chi-square: the table values for small degrees of freedom,
// the Wilson-Hilferty approximation beyond them.
double Critical001(int df) {
    switch (df) {
        case 1:
            return 10.828;
        case 2:
            return 13.816;
        case 6:
            return 22.458;
    }
    constexpr double z = 3.090232306;  // standard normal upper 0.001 point
    const double k = df;
    const double a = 2.0 / (9.0 * k);
    return k * std::pow(1.0 - a + z * std::sqrt(a), 3);
}

template <class Draw>
double Statistic(INT_PTR size, long draws, unsigned seed, Draw draw) {
    std::vector<long> counts(static_cast<std::size_t>(size));
    crt::srand(seed);
    for (long i = 0; i < draws; ++i)
        ++counts[static_cast<std::size_t>(draw(size))];
    return ChiSquare(counts, draws);
}

struct FitCase {
    const char* name;
    INT_PTR size;
    long draws;
    unsigned seed;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FairIndexFit : public ::testing::TestWithParam<FitCase> {};

// Fixed seeds keep this deterministic: it fails only when the counts are off by more
// than one fair run in a thousand would be.
TEST_P(FairIndexFit, PassesChiSquareAtOneInAThousand) {
    const FitCase& c = GetParam();
    const double stat =
        Statistic(c.size, c.draws, c.seed, [](INT_PTR size) { return draw::FairIndex(size); });
    EXPECT_LT(stat, Critical001(static_cast<int>(c.size) - 1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FairIndexFit,
                         ::testing::Values(FitCase{"Two", 2, 200'000, 11u},
                                           FitCase{"Three", 3, 200'000, 12u},
                                           FitCase{"Seven", 7, 200'000, 13u},
                                           FitCase{"Thousand", 1000, 2'000'000, 14u},
                                           FitCase{"FortyThousand", 40'000, 2'000'000, 15u}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same check has the power to see the 33-to-32 lean of a plain remainder.
TEST(FairIndexFitPower, RejectsThePlainRemainderForAThousand) {
    const double stat =
        Statistic(1000, 2'000'000, 14u, [](INT_PTR size) { return INT_PTR{crt::rand()} % size; });
    EXPECT_GT(stat, Critical001(999));
}

}  // namespace

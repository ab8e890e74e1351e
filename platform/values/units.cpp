#include "platform/values/units.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace rekon {
namespace {

// The latest entries, found by hash. It lives in static data, so what it holds stays alive and no
// address in it is reused. A bucket has several ways, lest two entries of one loop evict each
// other.
template <class Entry>
class RecentTable {
 public:
  template <class Matches, class Make>
  Entry find_or_make(std::uint64_t hash, Matches matches, Make make) {
    auto& bucket = buckets_[hash >> (64 - kBucketBits)];
    for (const Entry& entry : bucket) {
      if (matches(entry)) return entry;
    }
    const Entry made = make();
    bucket = {made, bucket[0], bucket[1], bucket[2]};
    return made;
  }

 private:
  static constexpr int kBucketBits = 7;
  std::array<std::array<Entry, 4>, 1 << kBucketBits> buckets_{};
};

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
  return (std::rotl(hash, 23) ^ word ^ (word >> 32)) * 0x9E3779B97F4A7C15;
}

// The unit base^exponent x factor, from which products, quotients and powers are all made.
struct Combination {
  const sUnit* base;
  double exponent;
  const sUnit* factor;
  sUnit* result;
};

constinit RecentTable<sUnit*> recent_units;
constinit RecentTable<Combination> recent_combinations;

// Powers are compared exactly, yet m^0.1 x m^0.2 must be m^0.3. So a power within rounding error of
// a simple fraction becomes that fraction.
double snap(double power) {
  constexpr double kDenominator = 25200;  // A multiple of 1 to 10, and of 100.
  const double numerator = std::round(power * kDenominator);
  return std::abs(power * kDenominator - numerator) < 1e-8 ? numerator / kDenominator : power;
}

sUnit* combine(IovAllocator* gc, const sUnit* base, double exponent, const sUnit* factor) {
  const std::uint64_t hash =
      mix(mix(mix(0, std::bit_cast<std::uintptr_t>(base)), std::bit_cast<std::uintptr_t>(factor)),
          std::bit_cast<std::uint64_t>(exponent));
  const auto matches = [&](const Combination& entry) {
    return entry.base == base && entry.factor == factor && entry.exponent == exponent;
  };
  const auto make = [&] {
    UnitPowers powers = factor->_powers;
    for (std::size_t k = 0; k < powers.dims.size(); ++k) {
      powers.dims[k] = snap(require_finite(powers.dims[k] + base->_powers.dims[k] * exponent));
    }
    return Combination{base, exponent, factor, aUnit::mk(gc, powers)};
  };
  return recent_combinations.find_or_make(hash, matches, make).result;
}

bool is_plain(const sUnit* unit) { return unit_is_dimensionless(unit) && !unit_is_of_zero(unit); }

}  // namespace

sUnit* aUnit::mk(IovAllocator* gc, const UnitPowers& powers) {
  if (powers == UnitPowers{}) return sUnitZero;
  UnitPowers normal = powers;
  std::uint64_t hash = 0;
  for (double& power : normal.dims) {
    power += 0.0;  // Turns -0 into 0.
    hash = mix(hash, std::bit_cast<std::uint64_t>(power));
  }
  return recent_units.find_or_make(
      hash, [&](const sUnit* unit) { return unit != nullptr && unit->_powers == normal; },
      [&] { return gc_record<sUnit>(gc, nullptr, normal); });
}

sUnit* unit_multiply(IovAllocator* gc, sUnit* a, sUnit* b) {
  if (is_plain(b)) return a;
  if (unit_is_dimensionless(a)) return b;
  return combine(gc, b, 1, a);
}

sUnit* unit_divide(IovAllocator* gc, sUnit* a, sUnit* b) {
  return unit_is_dimensionless(b) ? a : combine(gc, b, -1, a);
}

sUnit* unit_power(IovAllocator* gc, sUnit* unit, double exponent) {
  return unit_is_dimensionless(unit) ? sUnitZero : combine(gc, unit, exponent, sUnitZero);
}

}  // namespace rekon

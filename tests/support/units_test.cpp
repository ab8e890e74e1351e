/*
 * Checks the unit tables through the ICoreUnits interface of an object created by its ProgID.
 * `text` and `number` call a method by member pointer, pass an output variable last and return
 * what it holds afterwards. Both start from a marker value, so an output that was never written
 * can be told from a real answer. Enumerations keep their position between calls: a first call
 * starts one and next calls carry it on until null.
 */
#include "interfaces/units.h"

#include <gmock/gmock.h>

#include <string>

#include "platform/com/activation.h"

namespace rekon::test {
namespace {

class Units : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use `units` without
  // checking it.
  void SetUp() override { ASSERT_TRUE(units); }

  template <class Method, class... Arguments>
  std::string text(Method method, Arguments... arguments) {
    const char* name = "untouched";
    EXPECT_EQ((units.get()->*method)(arguments..., &name), S_OK);
    return name != nullptr ? name : "null";
  }

  template <class Method, class... Arguments>
  int number(Method method, Arguments... arguments) {
    // Stays -99 if the method writes nothing. Unlike `text`, this helper does not look at the
    // returned status.
    int answer = -99;
    (units.get()->*method)(arguments..., &answer);
    return answer;
  }

  ComPtr<ICoreUnits> units = create_instance<ICoreUnits>(kUnitsProgID);
};

TEST_F(Units, EveryRowIsEnumeratedAndFoundByName) {
  // The number of rows for each system, indexed by the system's own number.
  const int counts[] = {0, 107, 114, 107, 127};
  for (int system = NO_UNITS; system <= SI_SYSTEM; ++system) {
    int row = 0;
    // The lookups in the body run in the middle of this enumeration, so they must leave its
    // position alone. The final 0 asks for units of all dimensions.
    for (std::string name = text(&ICoreUnits::get_first_unit, system, 0); name != "null";
         name = text(&ICoreUnits::get_next_unit, system, 0), ++row) {
      EXPECT_EQ(number(&ICoreUnits::find_built_in_unit, system, name.c_str()), row);
      EXPECT_EQ(text(&ICoreUnits::get_unit_string_from_number, system, row), name);
      // A name that another extends, or that extends another, is found as itself or not at all.
      for (const std::string& near : {name.substr(0, name.size() - 1), name + "s", name + "\x7f"}) {
        const int found = number(&ICoreUnits::find_built_in_unit, system, near.c_str());
        // Cutting or extending a name may give another real unit, so a hit is allowed, but its row
        // must carry exactly that name.
        if (found >= 0) {
          EXPECT_EQ(text(&ICoreUnits::get_unit_string_from_number, system, found), near);
        }
      }
    }
    EXPECT_EQ(row, counts[system]);
    EXPECT_EQ(text(&ICoreUnits::find_unit, system, row), "null");
  }
  // The two lookups report a miss differently, one with -1 and the other with 0. "N" is a unit and
  // "n" is not, so case counts.
  EXPECT_EQ(number(&ICoreUnits::find_built_in_unit, SI_SYSTEM, "n"), -1);
  EXPECT_EQ(number(&ICoreUnits::get_unit_number_of_string, SI_SYSTEM, "zz"), 0);
}

TEST_F(Units, GiveTheirPowersAndFactor) {
  sUnit unit{};
  double factor = 0;
  ASSERT_EQ(units->getsunit(CGS_SYSTEM, "volt", &unit, &factor), S_OK);
  // The powers are those of mass, length and time, in that order, and in this system they may be
  // halves. The factor is 1 / 299.792458.
  EXPECT_EQ(unit._powers, (UnitPowers{{0.5, 0.5, -1}}));
  EXPECT_EQ(factor, 0.0033356409519815205);
  ASSERT_EQ(units->getsunit(MKS_SYSTEM, "k\\W", &unit, &factor), S_OK);
  EXPECT_EQ(factor, 1000);
  // S_FALSE is a success code, so a caller that tests with FAILED would not notice that nothing
  // was found.
  EXPECT_EQ(units->getsunit(NO_UNITS, "m", &unit, &factor), S_FALSE);
}

TEST_F(Units, NameComputedPowers) {
  const struct {
    UnitSystem system;
    UnitPowers powers;
    const char* name;
  } cases[] = {{SI_SYSTEM, {{1, 1, -2}}, "N"},
               {SI_SYSTEM, {{1, 1 + 0x1p-52, -2}}, "N"},
               {SI_SYSTEM, {{1, 1 + 1e-12, -2}}, "null"},
               {SI_SYSTEM, {{0, 0, -1}}, "Hz"},
               {SI_SYSTEM, {{0.25}}, "null"},
               {CGS_SYSTEM, {{0.5, 1.5, -1}}, "statcoul"},
               {CGS_SYSTEM, {{3000, 4000, -1}}, "null"},
               {USCUST_SYSTEM, {}, "rad"}};
  for (const auto& [system, powers, name] : cases) {
    const sUnit unit{{}, nullptr, powers};
    EXPECT_EQ(text(&ICoreUnits::ScanForUnit, system, &unit), name);
  }
  EXPECT_EQ(number(&ICoreUnits::findWhatDim, MKS_SYSTEM, UnitPowers{{0, 0, -1}}.dims.data()), 12);
  // Powers that fit no dimension leave the output untouched, so a caller must set it beforehand.
  EXPECT_EQ(number(&ICoreUnits::findWhatDim, MKS_SYSTEM, UnitPowers{{7}}.dims.data()), -99);
}

TEST_F(Units, KnowTheirDimensions) {
  const auto base_names = [&](int system) {
    std::string names;
    for (int k = -1; k <= 10; ++k) names += text(&ICoreUnits::NameForUnit, system, k) + ",";
    return names;
  };
  EXPECT_EQ(base_names(NO_UNITS), "null,M,L,T,Q,K,C,S,,Z,,null,");
  EXPECT_EQ(base_names(SI_SYSTEM), ",kg,m,s,A,K,cd,mol,sr,null,null,,");

  constexpr int kArea = 4, kTemperature = 26;
  EXPECT_EQ(number(&ICoreUnits::get_default_unit_dim, MKS_SYSTEM, kArea, 0), 0);
  // The last argument picks between two defaults for a dimension: for area, 0 in one case and unit
  // 19 in the other. Below, unit 19 leads back to area.
  EXPECT_EQ(number(&ICoreUnits::get_default_unit_dim, MKS_SYSTEM, kArea, 1), 19);
  EXPECT_EQ(number(&ICoreUnits::get_default_unit_dim, MKS_SYSTEM, kTemperature, 0), 9);
  EXPECT_EQ(number(&ICoreUnits::get_what_dim, MKS_SYSTEM, 19), kArea);
  EXPECT_EQ(text(&ICoreUnits::get_first_unit, MKS_SYSTEM, kTemperature), "K");
  EXPECT_EQ(text(&ICoreUnits::get_next_unit, MKS_SYSTEM, kTemperature), "R");

  // There are 32 dimensions, at 0 to 31. Two more calls show that the enumeration stays at null
  // once it has run out and does not start again.
  std::vector<std::string> names{text(&ICoreUnits::get_first_dim)};
  while (names.size() < 34) names.push_back(text(&ICoreUnits::get_next_dim));
  EXPECT_EQ(names[0] + names[31] + names[32] + names[33], "DimensionlessVolumenullnull");
}

TEST_F(Units, NumbersOutOfRangeAreAbsent) {
  // The extreme values would overflow if a number were adjusted before its range is checked.
  for (int bad : {-1, 200, INT_MIN, INT_MAX}) {
    EXPECT_EQ(number(&ICoreUnits::find_built_in_unit, bad, "m"), -1);
    EXPECT_EQ(number(&ICoreUnits::get_default_unit_dim, bad, 15, 1), 0);
    EXPECT_EQ(number(&ICoreUnits::get_default_unit_dim, SI_SYSTEM, bad, 1), 0);
    EXPECT_EQ(number(&ICoreUnits::get_what_dim, SI_SYSTEM, bad), 0);
    EXPECT_EQ(text(&ICoreUnits::NameForUnit, bad, 0), "null");
    EXPECT_EQ(text(&ICoreUnits::get_first_unit, bad, 0), "null");
    EXPECT_EQ(text(&ICoreUnits::get_first_unit, SI_SYSTEM, bad), "null");
  }
}

}  // namespace
}  // namespace rekon::test

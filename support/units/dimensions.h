// The kinds of quantity that units measure.
#pragma once

namespace rekon {

// A dimension's number is its row in kDimensions.
enum class Dimension : unsigned char {
  // As number 0 this also means any dimension when units are enumerated, and it is the answer for
  // a row that does not exist.
  kDimensionless,
  kAcceleration,
  kActivity,
  kAngular,
  kArea,
  kCapacitance,
  kCharge,
  kConductance,
  kCurrent,
  kDose,
  kEnergy,
  kForce,
  kFrequency,
  kInductance,
  kIlluminosity,
  kLength,
  kLuminosity,
  kMagneticFieldStrength,
  kMagneticFlux,
  kMagneticFluxDensity,
  kMass,
  kPower,
  kPotential,
  kPressure,
  kResistance,
  kSubstance,
  kTemperature,
  kTime,
  kVelocity,
  kViscosityDynamic,
  kViscosityKinematic,
  kVolume,
};

// A row that gives only its name keeps five empty texts, so "no default" stays distinct from a
// system number outside the columns, which default_unit answers with null.
struct DimensionRow {
  const char* name;
  const char* default_units[5] = {"", "", "", "", ""};  // By UnitSystem; empty for none.
};

// Rows must stand in the order of the enumerators, as the number is used directly as the index:
// kLength is 15, and row 15 is "Length". A new dimension goes in at the same place in both. The
// columns follow the systems in table_of, so column 3 of that row, "ft", is the US customary
// default.
inline constexpr DimensionRow kDimensions[] = {
    {"Dimensionless"},
    {"Acceleration"},
    {"Activity"},
    {"Angular", {"", "sr", "sr", "sr", "sr"}},
    {"Area"},
    {"Capacitance"},
    {"Charge", {"", "coul", "coul", "coul", "A"}},
    {"Conductance"},
    {"Current", {"", "", "", "", "A"}},
    {"Dose"},
    {"Energy", {"", "joule", "erg", "kcal", ""}},
    {"Force", {"", "newton", "dyne", "lbf", ""}},
    {"Frequency", {"", "Hz", "", "", ""}},
    {"Inductance"},
    {"Illuminosity"},
    {"Length", {"", "m", "cm", "ft", "m"}},
    {"Luminosity", {"", "cd", "cd", "cd", "cd"}},
    {"Magnetic field strength"},
    {"Magnetic flux"},
    {"Magnetic flux density", {"", "", "stattesla", "", ""}},
    {"Mass", {"", "kg", "gm", "lb", "kg"}},
    {"Power", {"", "watt", "", "", ""}},
    {"Potential", {"", "volt", "", "", ""}},
    {"Pressure", {"", "Pa", "", "", ""}},
    {"Resistance", {"", "ohm", "", "", ""}},
    {"Substance", {"", "mole", "mole", "mole", "mol"}},
    {"Temperature", {"", "K", "K", "K", "K"}},
    {"Time", {"", "sec", "sec", "sec", "s"}},
    {"Velocity"},
    {"Viscosity, dynamic"},
    {"Viscosity, kinematic"},
    {"Volume"},
};

}  // namespace rekon

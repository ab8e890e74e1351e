#include "engine/built_in_env.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "engine/dependency_graph.h"
#include "engine/environments.h"
#include "engine/marks.h"
#include "platform/values/text_hash.h"
#include "platform/values/units.h"

namespace rekon {
namespace {

// In symbolic mode only functions with hidden arguments are found, and not these.
constexpr std::string_view kNeverSymbolic[] = {"Bulstoer", "Rkadapt", "Stiffb", "Stiffr"};

class BuiltInEnv final : public SizedEnvironment {
 public:
  BuiltInEnv(IovAllocator* alloc, IFunctionManager* functions, ICoreUnits* units,
             const int* unit_system)
      : alloc_(alloc), functions_(functions), units_(units), unit_system_(unit_system) {}

  // A unit goes before a function of the same name, unless the name is called. The units of a
  // system do not change, so a function that was remembered where its name was no unit is found
  // again without asking the units.
  sAnyval* lookup_sized(std::string_view text) override {
    const bool called = ends_with_suffix(text, f_suffix);
    const std::string_view defined = defined_name(text);
    FoundFunction& remembered = found_[text_hash(defined) % found_.size()];
    const bool known = remembered.value != nullptr && same_text(remembered.name(), defined);
    if (known && (called || remembered.no_unit_in == *unit_system_)) return remembered.value;
    if (!called) {
      if (sAnyval* value = unit(text.data())) return value;
    }
    const int no_unit_in = called ? kNoSystem : *unit_system_;
    if (known) {
      if (!called) remembered.no_unit_in = no_unit_in;
      return remembered.value;
    }
    sAnyval* value = look_up_function(defined);
    if (value != nullptr && defined.size() <= remembered.text.size()) {
      remembered.length =
          static_cast<std::uint8_t>(defined.copy(remembered.text.data(), defined.size()));
      remembered.value = value;
      remembered.no_unit_in = no_unit_in;
    }
    return value;
  }

 private:
  sAnyval* unit(const char* name) const {
    sUnit found{};
    double magnitude = 0;
    if (units_ == nullptr || units_->getsunit(*unit_system_, name, &found, &magnitude) != S_OK) {
      return nullptr;
    }
    return aUnitedValue::mk(alloc_, aUnit::mk(alloc_, found._powers),
                            make_number(alloc_, magnitude));
  }

  sAnyval* look_up_function(std::string_view name) {
    const std::string plain(without_suffix(name, s_suffix));
    const sUfxFuncInfo* info = nullptr;
    if (functions_ == nullptr || functions_->LookupN(plain.c_str(), &info) != S_OK) return nullptr;
    if (name.ends_with(s_suffix) &&
        (info->_hidden_args == nullptr || std::ranges::count(kNeverSymbolic, plain) > 0)) {
      return nullptr;
    }
    return function_of(info);
  }

  // A function's value never changes, and its descriptor lives as long as the process, so each
  // compilation that names it can be given the same value.
  sAnyval* function_of(const sUfxFuncInfo* info) {
    const auto slot = (std::bit_cast<std::uintptr_t>(info) / alignof(sUfxFuncInfo)) % kKnown;
    auto& [descriptor, value] = known_[slot];
    if (descriptor == info) return value;
    sFunction* made = aFunction::mk(alloc_, info);
    if (made != nullptr) known_[slot] = {info, made};  // A refusal is not remembered.
    return made;
  }

  IovAllocator* alloc_;
  IFunctionManager* functions_;
  ICoreUnits* units_;
  const int* unit_system_;
  static constexpr std::size_t kKnown = 64;
  std::array<std::pair<const sUfxFuncInfo*, sFunction*>, kKnown> known_{};
  // The manager keeps the first function of each name for the life of the process, so a name that
  // was found once is found again, as the same function. One that was not may be found later.
  static constexpr int kNoSystem = -1;
  struct FoundFunction {
    std::array<char, 31> text;
    std::uint8_t length;
    sAnyval* value;  // Null while the entry is free.
    int no_unit_in;  // The unit system in which the name was found to be no unit, or kNoSystem.

    std::string_view name() const { return {text.data(), length}; }
  };
  std::array<FoundFunction, 128> found_{};
};

}  // namespace

Environment* make_builtin_env(IovAllocator* alloc, IFunctionManager* functions, ICoreUnits* units,
                              const int* unit_system) {
  return gc_new<BuiltInEnv>(alloc, alloc, functions, units, unit_system);
}

}  // namespace rekon

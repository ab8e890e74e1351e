/*
 * Turns each form of a sheet into a Step and numbers the regions in the order in which they are
 * written. ScriptReader does this for both passes: check_script goes through the whole text first,
 * so a bad directive is reported before any step is taken, and works out the regions' order;
 * run_script then reads again and hands over each step with its forms. Numbers come from counting
 * adds, so both passes have to see the same ones.
 */
#include "host/script.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "interfaces/units.h"
#include "platform/values/names.h"
#include "platform/values/numbers.h"
#include "platform/values/reader.h"

namespace rekon {
namespace {

constexpr struct Directive {
  const char* name;
  Step::Kind kind;
  std::size_t operands;
  const char* usage;
} kDirectives[] = {
    {"@update", Step::kUpdate, 2, "expected (@update N REGION)"},
    {"@before", Step::kAdd, 2, "expected (@before N REGION)"},
    {"@remove", Step::kRemove, 1, "expected (@remove N)"},
    {"@unit", Step::kUnit, 2, "expected (@unit N EXPR)"},
    {"@set", Step::kSetTol, 2, "expected (@set NAME VALUE)"},  // The name decides the kind.
    {"@value", Step::kValue, 1, "expected (@value N)"},
    {"@show", Step::kShow, 0, "expected (@show)"},
};

constexpr struct {
  const char* name;
  Step::Kind kind;
} kSettings[] = {
    {"TOL", Step::kSetTol},   {"CTOL", Step::kSetCtol},   {"ORIGIN", Step::kSetOrigin},
    {"SEED", Step::kSetSeed}, {"UNITS", Step::kSetUnits},
};

constexpr struct {
  const char* name;
  UnitSystem system;
} kSystems[] = {
    {"SI", SI_SYSTEM},         {"MKS", MKS_SYSTEM}, {"CGS", CGS_SYSTEM},
    {"USCUST", USCUST_SYSTEM}, {"NONE", NO_UNITS},
};

template <class Row, std::size_t N>
const Row* row_named(const Row (&table)[N], const sAnyval* name) {
  const Row* row =
      std::ranges::find_if(table, [&](const Row& r) { return is_named(name, r.name); });
  return row != table + N ? row : nullptr;
}

std::optional<double> real_of(const sAnyval* value) {
  const auto* number = as<sComplex>(value);
  return number != nullptr && number->data.ip == 0 ? std::optional(number->data.rp) : std::nullopt;
}

std::optional<int> integer_of(const sAnyval* value) {
  const auto x = real_of(value);
  if (!x || *x != std::trunc(*x) || nonint(*x) != kInteger) return std::nullopt;
  return static_cast<int>(*x);
}

// Any '@' name counts, known or not, so a misspelt directive fails instead of becoming a region.
bool is_directive_name(const sAnyval* head) {
  return is<sIdentifier>(head) && as<sIdentifier>(head)->name().starts_with('@');
}

bool is_directive(const sAnyval* form) {
  const auto* list = as<sList>(form);
  return list != nullptr && list->_list != nullptr && is_directive_name(list->_list->_hd);
}

class ScriptReader {
 public:
  // A reader that only checks the script reads its directives whole, but of a region only that it
  // is well written: its steps hold no forms.
  // With `lines`, an index of `text`, errors find their places there.
  ScriptReader(IovAllocator* gc, std::string_view text, bool checking,
               const LineIndex* lines = nullptr)
      : gc_(gc), text_(text), reader_(gc, text), checking_(checking), lines_(lines) {
    if (lines != nullptr) reader_.place_errors_by(*lines);
  }

  // Empty at the end of the text. The end can be taken after the step is made because rereading a
  // directive's insides uses a Reader of its own and leaves reader_ at this form.
  std::optional<Step> next() {
    std::optional<Step> step = read_step();
    if (step) step->end = reader_.form_end();
    return step;
  }

 private:
  std::optional<Step> read_step() {
    if (checking_ && !reader_.next_list_head().starts_with('@')) {
      return reader_.skip() ? std::optional(add(nullptr, 0)) : std::nullopt;
    }
    sAnyval* form = reader_.next();
    if (form == nullptr) return std::nullopt;
    // A region nested too deeply goes on as an error value, to be shown as that region's result. A
    // directive cannot be carried out that way, so the head is read again to tell the two apart.
    if (is<sError>(form) && is_directive_name(inside().next())) fail("nested too deeply");
    return is_directive(form) ? directive(as<sList>(form)->_list) : add(form, 0);
  }

  Step directive(const sCons* cells) {
    const Directive* row = row_named(kDirectives, cells->_hd);
    if (row == nullptr) fail("unknown directive");
    std::vector<sAnyval*> operands;  // The cells keep them alive.
    for (sAnyval* operand : elements(cells->_tl)) operands.push_back(operand);
    if (operands.size() != row->operands || std::ranges::any_of(operands, is_directive)) {
      fail(row->usage);
    }
    // These two leave before operands[0] is taken for a region number: @show has no operands, and
    // those of @set start with a name.
    if (row->kind == Step::kShow) return {.kind = row->kind};
    if (row->kind == Step::kSetTol) return setting(operands[0], operands[1]);

    Step step{.kind = row->kind,
              .region = live_region(operands[0]),
              .form = operands.size() > 1 ? operands[1] : nullptr};
    // Up to here the region of an @before step is the existing one that N names. add gives the new
    // region the next number and puts N in `above`: with three regions so far, (@before 2 X) makes
    // region 4, above region 2.
    if (step.kind == Step::kAdd) return add(step.form, step.region);
    // The number is retired, not reused, as is_live_ only grows; a later directive that names it
    // fails.
    if (step.kind == Step::kRemove) is_live_[step.region - 1] = false;
    if (step.kind == Step::kUnit) step.unit_text = last_operand_text();
    return step;
  }

  Step add(sAnyval* form, int above) {
    is_live_.push_back(true);
    const int number = static_cast<int>(is_live_.size());
    return {.kind = Step::kAdd, .region = number, .above = above, .form = form};
  }

  Step setting(const sAnyval* name, const sAnyval* value) const {
    const auto* row = row_named(kSettings, name);
    if (row == nullptr) fail("expected TOL, CTOL, ORIGIN, SEED or UNITS");
    if (row->kind == Step::kSetUnits) {
      const auto* chosen = row_named(kSystems, value);
      if (chosen == nullptr) fail("expected SI, MKS, CGS, USCUST or NONE");
      // The enum value travels as a double, and Worksheet casts it back.
      return {.kind = row->kind, .setting = static_cast<double>(chosen->system)};
    }
    const bool whole = row->kind == Step::kSetOrigin || row->kind == Step::kSetSeed;
    if (whole && !integer_of(value)) fail("expected an integer");
    if (!real_of(value)) fail("expected a real number");
    return {.kind = row->kind, .setting = *real_of(value)};
  }

  int live_region(const sAnyval* operand) const {
    // An operand that is no integer becomes 0 and fails the range test, which has to come before
    // the lookup in is_live_.
    const int number = integer_of(operand).value_or(0);
    if (number < 1 || number > std::ssize(is_live_) || !is_live_[number - 1])
      fail("no such region");
    return number;
  }

  // Reads the elements of the latest form, a list, again.
  Reader inside() const {
    const std::string_view list = reader_.form_text();
    return Reader(gc_, list.substr(1, list.size() - 2));
  }

  std::string_view last_operand_text() const {
    Reader operands = inside();
    while (operands.next() != nullptr) continue;
    return operands.form_text();
  }

  [[noreturn]] void fail(const char* what) const {
    // The place is that of the latest form as a whole, whichever operand is at fault. Without
    // `lines`, an index is built only now that an error needs it.
    const LocationTag tag = reader_.form_tag();
    throw ReadError{what,
                    lines_ != nullptr ? lines_->place_of(tag) : LineIndex(text_).place_of(tag)};
  }

  IovAllocator* gc_;
  std::string_view text_;
  Reader reader_;
  bool checking_;
  const LineIndex* lines_;
  std::vector<bool> is_live_;  // By number: whether the region has not been removed.
};

}  // namespace

std::vector<int> check_script(IovAllocator* gc, std::string_view text) {
  // The regions by number, linked from top to bottom in a ring through 0, which stands for the end.
  std::vector<int> above{0};
  std::vector<int> below{0};
  ScriptReader reader(gc, text, /*checking=*/true);
  while (const auto step = reader.next()) {
    if (step->kind != Step::kAdd) continue;
    const int next = step->above;
    // For an add at the end, `next` is 0 and above[0] is the last region so far. With regions 1
    // and 2 and then (@before 2 X), `previous` is 1, region 3 is linked between them, and the walk
    // from below[0] gives 1, 3, 2.
    const int previous = above[next];
    above.push_back(previous);
    below.push_back(next);
    below[previous] = above[next] = step->region;
  }
  std::vector<int> order;
  order.reserve(below.size() - 1);
  for (int number = below[0]; number != 0; number = below[number]) order.push_back(number);
  return order;
}

void run_script(IovAllocator* gc, std::string_view text, const LineIndex& lines,
                const std::function<bool(const Step&)>& take) {
  ScriptReader reader(gc, text, /*checking=*/false, &lines);
  while (const auto step = reader.next()) {
    if (!take(*step)) return;
  }
}

}  // namespace rekon

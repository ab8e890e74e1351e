/*
 * Turns the text notation into lambdas and runs them. The reader parses the text into lists,
 * Assembler walks them and emits one instruction for each inner list, and the resulting chain
 * becomes the code vector of a lambda. Labels, values and the instruction count belong to one
 * Assembler, so nested lambdas share them with the lambda around them.
 */
#include "tests/runtime/assembler.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "interfaces/units.h"
#include "platform/collector/traceable.h"
#include "platform/com/activation.h"
#include "platform/values/chains.h"
#include "platform/values/names.h"
#include "runtime/emitter.h"
#include "support/list.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// A number, string or list gives an empty word, so callers can compare the result with names
// without checking the kind of form first.
std::string_view word_of(const sAnyval* form) {
  const auto* identifier = as<sIdentifier>(form);
  return identifier != nullptr ? identifier->name() : "";
}

int integer_of(const sAnyval* form) { return static_cast<int>(as<sComplex>(form)->data.rp); }

class Assembler {
 public:
  Assembler(Values values, Shortcuts shortcuts) : values_(values), shortcuts_(shortcuts) {}

  sLambda* lambda(const sCons* form) {
    const std::string_view kind = word_of(form->_hd);
    ChainBuilder code(gc());
    int position = 0;
    // Skips the kind, arity and size. Labels take no position of their own, so each gets the index
    // of the instruction after it: with three instructions before @done, its number is 3.
    for (sAnyval* item : elements(form->_tl->_tl->_tl)) {
      if (const auto* list = as<sList>(item)) {
        code.append(instruction(list->_list));
        ++position;
      } else {
        SetLabelNumber(label(word_of(item)), position);
      }
    }
    // Code that might run off its end takes no shortcuts.
    if (shortcuts_ == Shortcuts::kOff) code.append(EmitValueRef(gc(), sComplexZero, {}, 0));

    sCons* captured = kind == "closure" ? make_chain(gc(), {sComplexZero}) : nullptr;
    sLambda* f = aLambda::mk(gc(), nullptr, AssembleCodeVector(gc(), code.cells()), nullptr,
                             nullptr, integer_of(list_nth(form, 2)), 0, 0, captured);
    f->_arity = integer_of(list_nth(form, 1));
    if (kind == "variadic") f->_flags = kLambdaVariadic;
    return f;
  }

 private:
  sAnyval* instruction(const sCons* form) {
    // Counted before the operands are assembled, so an instruction that holds a nested lambda has
    // a lower number than the instructions inside it.
    const LocationTag location = ++count_;
    const Operand destination = operand(form->_hd);
    form = form->_tl;
    const bool unit_call = word_of(form->_hd) == "units";
    if (unit_call) form = form->_tl;
    const std::string_view name = word_of(form->_hd);
    sCons* operands = list_map(gc(), form->_tl, [&](sAnyval* item) { return operand(item); });

    for (int number = 0; number < kOpcodeLimit; ++number) {
      const Opcode opcode{number};
      if (TraitsOf(opcode).name != name) continue;
      if (!IsApply(opcode)) return EmitOpcode(gc(), opcode, operands, destination, location);
      return EmitApply(gc(), operands->_hd, operands->_tl, destination, location,
                       opcode == Opcode::kApplyVectorized, opcode == Opcode::kApplySymbolic);
    }
    // Reached when no opcode has this name, so an opcode wins over a built-in that is spelled
    // alike. A word such as %0 calls a function from the values.
    sAnyval* function = name.starts_with('%') ? operand(form->_hd) : built_in(name.data());
    return EmitApply(gc(), function, operands, destination, location, false, false, unit_call);
  }

  sAnyval* operand(sAnyval* form) {
    if (const auto* list = as<sList>(form)) return lambda(list->_list);
    const std::string_view word = word_of(form);
    if (word == "_") return nullptr;
    if (word == not_available_STRING) return not_available_sUnIdent;
    if (word.starts_with('@')) return label(word);
    if (word.starts_with('%')) return values_.begin()[std::stoi(word.data() + 1)];
    sLocalDef place{};
    // One conversion is enough: $2 leaves chain_offset at 0, and $2^1 sets both. A number or a
    // string has an empty word, which converts nothing, so the form itself becomes the operand.
    if (std::sscanf(word.data(), "$%hd^%hd", &place.frame_offset, &place.chain_offset) < 1) {
      return form;
    }
    return aIdentifier::mk(gc(), aString::mk(gc(), word), place, 0);
  }

  sComplex* label(std::string_view name) {
    // A branch may name a label before it is placed. Both uses get the same number object, and
    // SetLabelNumber fills it in when the label is reached.
    sComplex*& number = labels_[std::string(name)];
    return number != nullptr ? number : number = MakeLabelNumber(gc());
  }

  Values values_;
  Shortcuts shortcuts_;
  TracedMap<std::string, sComplex*> labels_;
  int count_ = 0;
};

}  // namespace

sLambda* assemble(std::string_view text, Values values, Shortcuts shortcuts) {
  return Assembler(values, shortcuts).lambda(as<sList>(read(text))->_list);
}

sFunction* built_in(const char* name) {
  // Made and loaded at the first call, then reused by later ones.
  static const ComPtr<IFunctionManager> manager = [] {
    auto made = create_instance<IFunctionManager>(kFunctionManagerProgID);
    made->LoadAllFunctions();
    return made;
  }();
  const sUfxFuncInfo* descriptor;
  if (manager->LookupN(name, &descriptor) != S_OK) throw std::invalid_argument(name);
  return aFunction::mk(gc(), descriptor);
}

sFunction* native(const char* name, int arity, UfxEntry entry, unsigned char flags) {
  const sUfxFuncInfo descriptor{nullptr, nullptr, flags,  aString::mk(gc(), name),
                                nullptr, entry,   nullptr};
  sFunction* function = aFunction::mk(gc(), &descriptor);
  function->_arity = arity;
  return function;
}

Machine::Machine(IContinue* sink, IOvxComponent* symbolic, sAnyval* default_environment,
                 sAnyval* alternate_environment)
    : evaluator(collector(), gc(), sink, symbolic, nullptr, nullptr, &seed, SI_SYSTEM,
                default_environment, alternate_environment) {
  turn_on_united_values();
}

sAnyval* Machine::call(sAnyval* f, Values arguments) {
  // Filled in by the evaluator also when the call fails: tests read an error from it as an
  // ordinary value.
  sAnyval* result;
  evaluator.EvalLambdaByRef(static_cast<sLambda*>(f), make_chain(gc(), arguments), &result);
  return result;
}

}  // namespace rekon::test

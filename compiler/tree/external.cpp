#include "compiler/tree/external.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "compiler/source/compiler.h"
#include "compiler/tree/compilation.h"
#include "compiler/tree/operators.h"
#include "compiler/tree/translate.h"
#include "platform/collector/traceable.h"
#include "platform/values/machine_stack.h"
#include "platform/values/replacer.h"

namespace rekon {
namespace {

// The prefixes are never empty. Most texts differ from them at the first letter, which is quicker
// to look at than the whole prefix.
bool SkipPrefix(std::string_view& text, std::string_view prefix) {
  if (text.empty() || text.front() != prefix.front() || !text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Takes a signature's name off the front of `text`; null when there is none.
const asn_signature* SignatureFromNamePrefix(std::string_view& text) {
  static constexpr std::pair<std::string_view, const asn_signature*> kNames[] = {
      {"uvcall", &uv_to_uv},
      {"value_to_value", &value_to_value},
      {"unit_to_unit", &unit_to_unit},
      {"uv_to_uv", &uv_to_uv},
      {"uv_to_value", &uv_to_value},
      {"uv_to_unit", &uv_to_unit},
      {"value_to_unit", &value_to_unit},
  };
  SkipPrefix(text, "typed_");
  for (const auto& [name, signature] : kNames) {
    if (SkipPrefix(text, name)) return signature;
  }
  return nullptr;
}

// The operator that the record's name stands for, or null. The name strings stay alive as keys
// here, so that each is looked up by its text only once, and after that by its address.
asn_operator* OperatorNamedBy(const sFunction* record) {
  static TracedHashMap<const sString*, asn_operator*> operators;
  const auto [entry, added] = operators.try_emplace(record->data.english_name, nullptr);
  if (added) entry->second = FindOperatorBySymbolName(record->name());
  return entry->second;
}

// What a calling form says, read once from its text.
struct CallingForm {
  enum Kind : std::uint8_t { kValueCall, kTyped, kInline, kOnValues } kind = kOnValues;
  // The signature that the whole form names, if any, which is the function's own.
  const asn_signature* own = nullptr;
  // The signature that the descriptor names, if any, which is the definition's.
  const asn_signature* signature = nullptr;
  bool special_case = false;  // Of kOnValues: the units must agree.
  // Whether the rest is the text of a definition: of kInline, and of kOnValues unless the form is
  // empty or a special case. Then the text, and the definition once it has been read.
  bool described = false;
  std::string_view descriptor;
  sAnyval* definition = nullptr;
};

CallingForm ReadCallingForm(std::string_view form) {
  CallingForm meaning;
  std::string_view whole = form;
  meaning.own = SignatureFromNamePrefix(whole);
  if (form.starts_with("valcall")) {
    meaning.kind = CallingForm::kValueCall;
  } else if (form.starts_with("typed_")) {
    meaning.kind = CallingForm::kTyped;
  } else if (SkipPrefix(form, "inline_")) {
    meaning.kind = CallingForm::kInline;
  } else if (form.starts_with("-special_case")) {
    meaning.special_case = true;
  } else if (!form.empty()) {
    SkipPrefix(form, "unit_");
    SkipPrefix(form, "inline_");
    meaning.described = true;
  }
  if (meaning.kind == CallingForm::kInline) meaning.described = true;
  if (meaning.described) {
    meaning.signature = SignatureFromNamePrefix(form);
    meaning.descriptor = form;
  }
  return meaning;
}

// What the calling form of `record` says. Functions share the texts of their calling forms, which
// stay alive as keys here, so that each is read once and after that found by its address. The
// texts never change.
CallingForm& CallingFormOf(const sFunction* record) {
  static TracedHashMap<const sString*, CallingForm> forms;
  const sString* text = record->data._Unit;
  if (text == nullptr) {
    static CallingForm plain;
    return plain;
  }
  const auto [entry, added] = forms.try_emplace(text);
  if (added) entry->second = ReadCallingForm(text->text());
  return entry->second;
}

// The function's own signature, if its calling form names one, goes before `fallback`.
asn_function* MakeUfxFunctionLiteral(sFunction* record, const asn_signature& fallback) {
  if (asn_operator* known = OperatorNamedBy(record)) return known;

  const asn_signature* own = CallingFormOf(record).own;
  const unsigned promises = record->data._flags;
  const std::uint16_t flags = promises & kFunctionPure      ? kPure
                              : promises & kFunctionBorrows ? 0
                                                            : kCallCallsBack;
  return new asn_ufx_function{
      {}, own != nullptr ? *own : fallback, flags, record->data.english_name->data.val, 0, record};
}

// The built-in function that `text` names, or the program record of the lambda that it spells.
sAnyval* ReadDefinition(std::string_view text) {
  sAnyval* value = parseAnyval(current_compilation->gc, text);
  if (const sIdentifier* name = as<sIdentifier>(value)) {
    return FindBuiltInFunction(name->_name->data.val);
  }
  sAnyval* compiled = nullptr;
  if (value != nullptr) CompileValue(current_compilation->compiler, value, &compiled);
  return compiled;
}

// The function that the descriptor of a calling form stands for.
asn* ParseFunctionDescriptor(CallingForm& form) {
  if (form.definition == nullptr) form.definition = ReadDefinition(form.descriptor);

  if (sFunction* function = as<sFunction>(form.definition)) {
    return MakeUfxFunctionLiteral(function, unit_to_unit);
  }
  check_machine_stack();  // A definition may lead back to itself.
  asn_lambda* lambda =
      is<sLambda>(form.definition) ? as<asn_lambda>(TranslateTopLevel(form.definition)) : nullptr;
  if (lambda == nullptr) throw "up";
  lambda->signature = form.signature;
  return lambda;
}

}  // namespace

asn* TranslateFunction(sFunction* record) {
  CallingForm& form = CallingFormOf(record);
  switch (form.kind) {
    case CallingForm::kValueCall:
      return MakeUfxFunctionLiteral(record, value_to_value);
    case CallingForm::kTyped:
      if (form.own == nullptr) throw "up";
      return MakeUfxFunctionLiteral(record, *form.own);
    case CallingForm::kInline:
      return ParseFunctionDescriptor(form);
    case CallingForm::kOnValues:
      break;
  }
  asn* unit_function = &asn_op_StripUnit;
  if (form.special_case) {
    unit_function = &asn_op_EqDims;
  } else if (form.described) {
    unit_function = ParseFunctionDescriptor(form);
  }
  return new asn_stdcall_function{
      {}, MakeUfxFunctionLiteral(record, value_to_value), unit_function, record};
}

}  // namespace rekon

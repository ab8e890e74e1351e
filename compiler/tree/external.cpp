#include "compiler/tree/external.h"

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

std::string_view CallingForm(const sFunction* record) {
  return record->data._Unit != nullptr ? record->data._Unit->text() : "";
}

// The operator that the record's name stands for, or null. The name strings stay alive as keys
// here, so that each is looked up by its text only once, and after that by its address.
asn_operator* OperatorNamedBy(const sFunction* record) {
  static TracedHashMap<const sString*, asn_operator*> operators;
  const auto [entry, added] = operators.try_emplace(record->data.english_name, nullptr);
  if (added) entry->second = FindOperatorBySymbolName(record->name());
  return entry->second;
}

// The function's own signature, if its calling form names one, goes before `fallback`.
asn_function* MakeUfxFunctionLiteral(sFunction* record, const asn_signature& fallback) {
  if (asn_operator* known = OperatorNamedBy(record)) return known;

  std::string_view form = CallingForm(record);
  const asn_signature* own = SignatureFromNamePrefix(form);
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

// The function that `text`, the end of the calling form of `record`, stands for.
asn* ParseFunctionDescriptor(const sFunction* record, std::string_view text) {
  static TracedHashMap<const sString*, sAnyval*> definitions;

  const asn_signature* signature = SignatureFromNamePrefix(text);
  sAnyval*& definition = definitions[record->data._Unit];
  if (definition == nullptr) definition = ReadDefinition(text);

  if (sFunction* function = as<sFunction>(definition)) {
    return MakeUfxFunctionLiteral(function, unit_to_unit);
  }
  check_machine_stack();  // A definition may lead back to itself.
  asn_lambda* lambda =
      is<sLambda>(definition) ? as<asn_lambda>(TranslateTopLevel(definition)) : nullptr;
  if (lambda == nullptr) throw "up";
  lambda->signature = signature;
  return lambda;
}

}  // namespace

asn* TranslateFunction(sFunction* record) {
  std::string_view form = CallingForm(record);
  if (form.starts_with("valcall")) return MakeUfxFunctionLiteral(record, value_to_value);
  if (form.starts_with("typed_")) {
    const asn_signature* signature = SignatureFromNamePrefix(form);
    if (signature == nullptr) throw "up";
    return MakeUfxFunctionLiteral(record, *signature);
  }
  if (SkipPrefix(form, "inline_")) return ParseFunctionDescriptor(record, form);

  asn* unit_function = &asn_op_StripUnit;
  if (form.starts_with("-special_case")) {
    unit_function = &asn_op_EqDims;
  } else if (!form.empty()) {
    SkipPrefix(form, "unit_");
    SkipPrefix(form, "inline_");
    unit_function = ParseFunctionDescriptor(record, form);
  }
  return new asn_stdcall_function{
      {}, MakeUfxFunctionLiteral(record, value_to_value), unit_function, record};
}

}  // namespace rekon

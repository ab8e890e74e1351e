#include "engine/recompilation.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "engine/environments.h"
#include "engine/marks.h"
#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/constructors.h"
#include "platform/values/names.h"
#include "platform/values/table_env.h"
#include "platform/values/units.h"
#include "runtime/emitter.h"
#include "support/fixed_names.h"
#include "support/sexp.h"

namespace rekon {
namespace {

// All that the form may know when it is itself compiled. Every parameter of every step is tried
// against this list and the special names.
constexpr FixedNames kRecompilationNames(
    std::to_array<std::string_view>({"Compile10", "-mkEnv", "-mkListOfUV", "-mkListAllowAllUnits",
                                     "-mkList", "NotifyIntermediate"}));

// The names of the built-ins that the form calls, each followed by a null.
constexpr std::string_view kCompile = "Compile10";
constexpr std::string_view kMakeEnv = "-mkEnv";
constexpr std::string_view kMakeList = "-mkListOfUV";

// The built-in that a call of `name` in the form comes to, as long as the compiler calls it as it
// stands: a function of that name that takes its arguments whole, and no hidden ones.
// `name` is one of those above, so its length is known without a measure.
sFunction* form_function(const ActionContext& context, std::string_view name, int arity) {
  auto* function = as<sFunction>(context.built_ins->lookup(name.data()));
  if (function == nullptr || function->name() != name || function->_arity != arity ||
      function->data._hidden_args != nullptr || function->data._Unit == nullptr ||
      function->data._Unit->text() != "typed_uvcall") {
    return nullptr;
  }
  return function;
}

// The built-ins that the form calls, where the compiler makes the code that emit_recompilation
// writes out.
struct FormFunctions {
  sFunction* compile;
  sFunction* make_env;
  sFunction* make_list;
};

// `parameters` is a list of them, or a span.
template <class Parameters>
std::optional<FormFunctions> plain_form(const ActionContext& context, const Parameters& parameters,
                                        int count, const sAnyval* expression) {
  if (!is<sList>(expression)) return std::nullopt;
  for (const sAnyval* parameter : parameters) {
    const auto* identifier = as<sIdentifier>(parameter);
    // Any other name would be a constant of the form, or not a name at all.
    if (identifier == nullptr || kSpecialNames.contains(identifier->name()) ||
        kRecompilationNames.contains(defined_name(identifier->name()))) {
      return std::nullopt;
    }
  }
  // The compiler refuses a frame larger than an operand can name.
  if (count == 0 || 2 * count >= Operand::kSlotLimit) return std::nullopt;

  // In the compiler's order, and no further than the first that will not do, since a worksheet may
  // give these names definitions above its regions, which a lookup may compute.
  sFunction* compile = form_function(context, kCompile, 2);
  if (compile == nullptr) return std::nullopt;
  sFunction* make_env = form_function(context, kMakeEnv, 1);
  if (make_env == nullptr) return std::nullopt;
  sFunction* make_list = form_function(context, kMakeList, 0);
  if (make_list == nullptr) return std::nullopt;
  return FormFunctions{compile, make_env, make_list};
}

template <class Parameters>
Environment* recompilation_env_of(const ActionContext& context, const Parameters& parameters,
                                  int count, sAnyval* expression, Environment* env,
                                  std::span<sAnyval* const> found, RecompilationRoom* room) {
  if (!plain_form(context, parameters, count, expression)) return nullptr;
  if (!found.empty() && std::ssize(found) != count) found = {};
  std::span<TableEnv::Row> rows;
  if (room != nullptr) rows = room->rows(count);
  // Else the rows lie behind the environment, in its block: one allocation, which the
  // environment keeps whole.
  std::byte* block = nullptr;
  if (rows.empty()) {
    static_assert(sizeof(TableEnv) % alignof(TableEnv::Row) == 0);
    block = static_cast<std::byte*>(
        gc_allocate(context.alloc, sizeof(TableEnv) + count * sizeof(TableEnv::Row)));
    rows = std::span(reinterpret_cast<TableEnv::Row*>(block + sizeof(TableEnv)), count);
  }
  // Each value as the form's code would be handed it, in the same order, and whole, as `-mkEnv`
  // keeps it. The marks on a name matter only to a value that is missing, an error or a range.
  for (int k = 0; const sAnyval* parameter : parameters) {
    const std::string_view name = looked_up_name(parameter);
    sAnyval* value = found.empty() ? lookup(env, name) : found[k];
    if (value == nullptr || is<sError>(value) || is<sRange>(value_part(value))) return nullptr;
    mark_shared(value);
    new (&rows[k++]) TableEnv::Row{name, value};
  }
  return block != nullptr ? new (block) TableEnv(rows) : room->hold(rows);
}

}  // namespace

sAnyval* compile_recompilation(const ActionContext& context, const sCons* parameters,
                               sAnyval* expression) {
  IovAllocator* alloc = context.alloc;
  sCons* entries = nullptr;
  for (sAnyval* parameter : elements(parameters)) {
    sAnyval* name = aIdentifier::mk(alloc, looked_up_name(parameter));
    entries = Cons::mk(alloc, sexp_build(alloc, "`(%a ,%a)", name, parameter), entries);
  }
  Environment* env = make_restricted_env(alloc, kRecompilationNames.names(), context.built_ins);
  return context.compile(
      sexp_build(alloc, "(Compile10 (-mkEnv (-mkListOfUV ^%c)) '%a)", entries, expression),
      make_unmangling_env(alloc, env));
}

// What the compiler makes of the form, for k parameters in slots 1 to k:
//
//   $k+1 = call_var2 -mkListOfUV <name k> $k        one entry for each parameter, the last first
//   ...
//   $2k  = call_var2 -mkListOfUV <name 1> $1
//   $2k  = call_var_n -mkListOfUV $k+1 ... $2k
//   $2k  = call_fixed1 -mkEnv $2k
//   $2k  = call_fixed2 Compile10 $2k <expression>
//   return $2k
sAnyval* emit_recompilation(const ActionContext& context, const sCons* parameters,
                            sAnyval* expression) {
  IovAllocator* alloc = context.alloc;
  const int count = list_length(parameters);
  const auto form = plain_form(context, elements(parameters), count, expression);
  if (!form) return nullptr;
  const auto [compile, make_env, make_list] = *form;

  const Operand result(2 * count);
  sCons* entries = nullptr;
  for (int k = count; k >= 1; --k) entries = Cons::mk(alloc, Operand(count + k).word(), entries);
  sCons* code = make_chain(
      alloc,
      {EmitNativeCall(alloc, make_list, entries, result, 0),
       EmitNativeCall(alloc, make_env, make_chain(alloc, {result.word()}), result, 0),
       EmitNativeCall(alloc, compile, make_chain(alloc, {result.word(), expression}), result, 0),
       EmitOpcode(alloc, Opcode::kReturn, make_chain(alloc, {result.word()}), Operand(), 0)});
  // Parameter k is in slot k, and its entry, which comes before those of the parameters before it,
  // in slot 2 * count + 1 - k.
  ChainBuilder own(alloc);
  int slot = 0;
  for (const sAnyval* parameter : elements(parameters)) {
    const auto* identifier = as<sIdentifier>(parameter);
    const Operand entry(2 * count - slot);
    ++slot;
    own.append(aIdentifier::mk(alloc, identifier->_name,
                               sLocalDef{static_cast<std::int16_t>(slot), 0}, identifier->_error));
    sAnyval* name = aIdentifier::mk(alloc, looked_up_name(identifier));
    sAnyval* call =
        EmitNativeCall(alloc, make_list, make_chain(alloc, {name, Operand(slot).word()}), entry, 0);
    code = Cons::mk(alloc, call, code);
  }
  return aLambda::mk(alloc, own.cells(), AssembleCodeVector(alloc, code), nullptr, nullptr,
                     2 * count, 0, kLambdaCompiledUnit, nullptr);
}

Environment* recompilation_env(const ActionContext& context, const sCons* parameters,
                               sAnyval* expression, Environment* env,
                               std::span<sAnyval* const> found, RecompilationRoom* room) {
  return recompilation_env_of(context, elements(parameters), list_length(parameters), expression,
                              env, found, room);
}

Environment* recompilation_env(const ActionContext& context, std::span<sAnyval* const> parameters,
                               sAnyval* expression, Environment* env,
                               std::span<sAnyval* const> found, RecompilationRoom* room) {
  return recompilation_env_of(context, parameters, static_cast<int>(parameters.size()), expression,
                              env, found, room);
}

sAnyval* make_recompilation(const ActionContext& context, const sCons* parameters,
                            sAnyval* expression) {
  sAnyval* code = emit_recompilation(context, parameters, expression);
  return code != nullptr ? code : compile_recompilation(context, parameters, expression);
}

}  // namespace rekon

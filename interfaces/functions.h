// Built-in functions: how a pack describes one, how it is called, and how it calls back.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <utility>

#include "interfaces/collector.h"
#include "interfaces/unknown.h"
#include "interfaces/values.h"

namespace rekon {

// The running evaluator, as a built-in function sees it. It is not reference counted. The
// evaluating methods leave a value or an error value in *out, and answer 1 once interrupted.
struct IUfxToCore : IUnknown {
  static constexpr IID iid{0x99e660386615d0d0, 0x58a615005170864e};

  // Calls `f` in values-only mode: units are neither carried nor checked.
  virtual HRESULT EvalLambda(sLambda* f, sCons* args, sAnyval** out) = 0;
  virtual HRESULT RegisterFunction(sAnyval** function) = 0;
  virtual HRESULT RegisterLocal(sAnyval** local) = 0;
  virtual HRESULT UnregisterLocal(sAnyval** local) = 0;
  virtual HRESULT UnregisterFunction() = 0;
  virtual HRESULT SetSeed(int seed) = 0;
  virtual HRESULT GetSeed(int* out) = 0;
  // Polls the host; answers 1 when the computation is to stop.
  virtual HRESULT ContinuingAction(int may_interrupt) = 0;
  virtual HRESULT DeleteIfNeeded(sAnyval** value) = 0;
  virtual HRESULT EvalLambda1(sLambda* f, sAnyval* a, sAnyval** out) = 0;
  virtual HRESULT EvalLambda2(sLambda* f, sAnyval* a, sAnyval* b, sAnyval** out) = 0;
  virtual HRESULT GetUnitSystem(int* out) = 0;
  // Calls `f` on its arguments as they are, units included.
  virtual HRESULT EvalLambdaByRef(sLambda* f, sCons* args, sAnyval** out) = 0;
  virtual HRESULT Compile(sAnyval* env, sAnyval* src, sAnyval** out) = 0;
  // Calls `f` with each parameter bound to the value of its name in `env`.
  virtual HRESULT EvalLambdaInEnv(sLambda* f, sAnyval* env, sAnyval** out) = 0;
};

struct UfxCallContext {
  IovAllocator* gc;
  IUfxToCore* callback;  // Null while the compiler folds a call.
};

// The address of a built-in function. A fixed-arity entry takes the context and one parameter for
// each argument; a variadic entry takes the context, the count and an array. Either answers a value
// or an error value.
class UfxEntry {
 public:
  template <class... Values>
  using Fixed = sAnyval* (*)(UfxCallContext*, Values...);
  using Variadic = sAnyval* (*)(UfxCallContext*, int count, sAnyval* const* args);

  static constexpr std::size_t kMaxFixedArity = 25;

  constexpr UfxEntry() = default;
  template <std::same_as<sAnyval*>... Values>
  UfxEntry(Fixed<Values...> entry) : address_(reinterpret_cast<Address>(entry)) {}
  UfxEntry(Variadic entry) : address_(reinterpret_cast<Address>(entry)) {}

  explicit operator bool() const { return address_ != nullptr; }
  bool operator==(const UfxEntry&) const = default;

  // The caller knows the entry's arity from its descriptor, and passes exactly that many.
  template <std::convertible_to<sAnyval*>... Values>
  sAnyval* call(UfxCallContext* context, Values... args) const {
    return reinterpret_cast<Fixed<AsValue<Values>...>>(address_)(context, args...);
  }
  sAnyval* call_fixed(UfxCallContext* context, std::span<sAnyval* const> args) const;
  sAnyval* call_variadic(UfxCallContext* context, std::span<sAnyval* const> args) const {
    return reinterpret_cast<Variadic>(address_)(context, static_cast<int>(args.size()),
                                                args.data());
  }

 private:
  using Address = void (*)();
  template <class>
  using AsValue = sAnyval*;

  template <std::size_t N>
  static sAnyval* spread(UfxEntry entry, UfxCallContext* context, sAnyval* const* args) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return entry.call(context, args[I]...);
    }
    (std::make_index_sequence<N>());
  }

  Address address_ = nullptr;
};

inline sAnyval* UfxEntry::call_fixed(UfxCallContext* context,
                                     std::span<sAnyval* const> args) const {
  static constexpr auto kByArity = []<std::size_t... N>(std::index_sequence<N...>) {
    return std::array{&spread<N>...};
  }
  (std::make_index_sequence<kMaxFixedArity + 1>());
  return kByArity[args.size()](*this, context, args.data());
}

struct sovType {
  BaseType myType;
  int info;
};

struct sTypelist {
  int arity;
  const sovType* thelist;
};

struct sFunctionInfo {
  const sTypelist* implicit_args;
  const sTypelist* explicit_args;
  sovType ResultType;
  std::uint32_t flags;  // Nonzero for a variadic function.
};

// A function that promises nothing is treated with care: each call of it runs, in order, and it may
// keep its arguments.
enum FunctionFlags : unsigned char {
  kFunctionIgnoresVectorize = 0x4,  // Never applied element by element.
  // The result depends on the arguments alone and the call has no effect, so a call may be folded,
  // shared, moved or dropped. A function that calls back is not pure.
  kFunctionPure = 0x8,
  // It keeps no argument past the call and does not call back, so it may be handed numbers that are
  // about to be overwritten. It may answer a number argument itself, but not a matrix argument
  // unless it marks that one as shared.
  kFunctionBorrows = 0x10,
};

struct sUfxFuncInfo {
  const sFunctionInfo* fun_info;
  sCons* _hidden_args;  // Names whose values follow the arguments that the user writes.
  unsigned char _flags;
  sString* english_name;
  const char* _ignore_vectorize;  // Null, or '1' at each argument that is always taken whole.
  UfxEntry Execute;
  sString* _Unit;  // The calling form, which says how the result's unit is found; may be null.

  // The number of arguments, hidden ones included; 0 for a variadic function.
  int arity() const {
    return fun_info == nullptr || fun_info->flags != 0 ? 0 : fun_info->explicit_args->arity;
  }
};

struct sFunction : Record<Fun> {
  int _arity;  // 0 for a variadic function.
  sUfxFuncInfo data;
  sAnyval* builtins;

  std::string_view name() const { return data.english_name->text(); }
};

inline constexpr char kFunctionManagerProgID[] = "Brenlow.FunctionManager10";

struct IFunctionManager : IUnknown {
  static constexpr IID iid{0x79b0e3ce93623092, 0x6d9a4af4680ea535};

  // Loads every registered pack.
  virtual HRESULT LoadAllFunctions() = 0;
  // The descriptor stays valid for the life of the process. S_FALSE and null for an unknown name.
  virtual HRESULT LookupN(const char* name, const sUfxFuncInfo** out) = 0;
};

}  // namespace rekon

// The evaluator.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>

#include "interfaces/component.h"
#include "interfaces/environment.h"
#include "interfaces/forms.h"
#include "runtime/conditions.h"
#include "runtime/frame.h"
#include "runtime/value_stack.h"

namespace rekon {

struct ParameterUse;

// Runs compiled code, and is the call-back that built-in functions receive. Make one on the machine
// stack for each evaluation, where the collector sees it. It takes no references.
class Execute final : public IUfxToCore {
 public:
  // `sink`, the components and the environments (tEnv values) may be null. The translator and the
  // compiler are not called: Compile makes a compiler of its own.
  Execute(IGarbageCollector* collector, IovAllocator* allocator, IContinue* sink,
          IOvxComponent* symbolic, IOvxComponent* translator, IOvxComponent* compiler, int* seed,
          int unit_system, sAnyval* default_environment, sAnyval* alternate_environment);
  Execute(const Execute&) = delete;
  Execute& operator=(const Execute&) = delete;

  UfxCallContext* context() { return &context_; }

  HRESULT QueryInterface(const IID& wanted, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  HRESULT EvalLambda(sLambda* f, sCons* args, sAnyval** out) override;
  HRESULT RegisterFunction(sAnyval** function) override;
  HRESULT RegisterLocal(sAnyval** local) override;
  HRESULT UnregisterLocal(sAnyval** local) override;
  HRESULT UnregisterFunction() override;
  HRESULT SetSeed(int seed) override;
  HRESULT GetSeed(int* out) override;
  HRESULT ContinuingAction(int may_interrupt) override;
  HRESULT DeleteIfNeeded(sAnyval** value) override;
  HRESULT EvalLambda1(sLambda* f, sAnyval* a, sAnyval** out) override;
  HRESULT EvalLambda2(sLambda* f, sAnyval* a, sAnyval* b, sAnyval** out) override;
  HRESULT GetUnitSystem(int* out) override;
  HRESULT EvalLambdaByRef(sLambda* f, sCons* args, sAnyval** out) override;
  HRESULT Compile(sAnyval* env, sAnyval* src, sAnyval** out) override;
  HRESULT EvalLambdaInEnv(sLambda* f, sAnyval* env, sAnyval** out) override;

  // EvalLambda over the arguments given.
  HRESULT EvalLambdaV(sLambda* f, sAnyval** out, std::initializer_list<sAnyval*> arguments);

 private:
  using Arguments = std::span<sAnyval* const>;
  class evaluator;
  friend sAnyval* IfOpCallback(Execute&, const sOpCode&);

  IovAllocator* gc() const { return context_.gc; }

  // The way in, where every exception ends as an error value: execute.cpp and binding.cpp.
  HRESULT EvalLambdaArgs(sAnyval* f, Arguments arguments, sAnyval** out);
  HRESULT ApplyFunction(sAnyval* f, Arguments arguments, sAnyval** out);
  template <class Body>
  sAnyval* Protected(Body body);
  using Application = HRESULT (Execute::*)(sAnyval*, Arguments, sAnyval**);
  HRESULT WithChain(Application apply, sAnyval* f, const sCons* arguments, sAnyval** out);
  sAnyval* ResolveEnvironment(sAnyval* choice) const;
  sAnyval* BindAndCall(sLambda& f, Environment* environment);
  // No uses, not even an empty list of them, when a parameter is something other than a name.
  std::span<const ParameterUse> ParameterUses(sLambda& f);

  // Applying function values: apply.cpp, vectorize.cpp and calls.cpp. These throw, or answer a
  // value, which may be an error value.
  sAnyval* Apply(sAnyval* f, Arguments arguments);
  sAnyval* ApplyByKind(sAnyval* f, Arguments arguments);
  sAnyval* ApplyVectorized(sAnyval* f, Arguments arguments);
  sAnyval* CallNative(const sFunction& f, Arguments arguments);
  sAnyval* ApplyComponent(const sComponent& component, Arguments arguments);
  sAnyval* ApplySymbolic(sAnyval* f, Arguments arguments);
  sAnyval* CallSymbolic(sIdentifier* name, Arguments arguments);
  sAnyval* EvalSymbolic(sAnyval* input);
  sAnyval* CheckedResult(sAnyval* result);
  sAnyval* CallLambda(const sLambda& f, Arguments arguments);
  sLambda* MakeClosure(sLambda* lambda);
  void CopyFrameToHeap(RunFrame& frame);

  // Value trees: tree.cpp.
  sAnyval* Evaluate(sAnyval* tree);
  sAnyval* EvalApp(const sApply& application);
  sAnyval* EvalLet(const sLet& let);
  sAnyval* EvalByteCode(sAnyval* instruction);

  // Byte code: interpreter.cpp, instructions.cpp and shortcuts.cpp.
  enum class Flow { kGoOn, kReturn, kFail };
  sAnyval* RunByteCode(sAnyvalVec& code);
  // With `publish`, only makes the code of each shortcut known in `shortcuts_`, for the decoder.
  // When it has done the return of the code that RunByteCode runs, it answers null with the
  // value in `returned_`.
  sError* RunShortcuts(bool publish = false);
  Slot Lend(const Step& step);
  Slot Keep(const Step& step);
  Flow Perform(Slot& accumulator);
  Slot Compute(const sOpCode& instruction);
  Slot CallBuiltIn(const sOpCode& call);
  Slot Arithmetic(const sOpCode& instruction);
  Slot JoinUnit(const sOpCode& instruction);
  Slot ApplyOperands(const sOpCode& application);
  Arguments ReadArguments(const sOpCode& call, ValueStack::Scope& scope);
  Slot Read(Operand word);
  void Store(Operand destination, Slot value);
  bool Trap(const sError& error);
  CallRecord* LeaveInPlace(const CallRecord& current);
  // The same, without making the caller current: the threaded loop keeps the current call itself.
  static CallRecord* EndInPlace(const CallRecord& current);
  sError* Poll();

  // Errors: errors.cpp. Each answers the head of the chain; location 0 means the current position.
  sError* ChainError(sError* error, LocationTag location);
  sError* SetError(sError* error, LocationTag location);
  sError* MakeError(const char* text, LocationTag location = 0, int argument = 0);
  [[noreturn]] void ThrowError(const char* text, LocationTag location = 0, int argument = 0);
  [[noreturn]] void ThrowErrorValue(sError* error);
  [[noreturn]] void ThrowExit(ConditionCode code);
  // Leaves the calls above `target`, adding their positions to the chain.
  sError* UnwindFrames(CallRecord* target);
  // For a `catch (...)` clause: chains the exception in flight, and unwinds to `target`.
  sError* CatchError(CallRecord* target);

  // The instructions that may still run, in any evaluator, before the host is polled. Shortcuts
  // count them in bulk: a loop at each turn, and a code vector when it starts.
  static constexpr int kPollInterval = 256;
  static inline int until_poll_ = kPollInterval;
  static inline const void* const* shortcuts_ = nullptr;

  UfxCallContext context_;
  IGarbageCollector* collector_;
  IContinue* sink_;
  IOvxComponent* symbolic_;
  int* seed_;
  int unit_system_;
  sAnyval* default_environment_;
  sAnyval* alternate_environment_;

  bool vectorize_ = false;    // Applications go element by element.
  bool values_only_ = false;  // Units are neither carried nor checked.
  bool interrupted_ = false;  // Never cleared.
  sError* error_ = nullptr;   // The chain of the error that is on its way out.
  std::optional<Slot> returned_;

  ValueStack stack_;
  CallRecord base_{};  // Current while no function runs.
  CallRecord* current_ = &base_;
};

// Ends a call that a shortcut began, and answers the caller, whose current step is the call.
inline CallRecord* Execute::EndInPlace(const CallRecord& current) {
  current.run.End();
  ValueStack::Pop(CallRecord::BytesFor(current.frame.size));
  return current.previous;
}

inline CallRecord* Execute::LeaveInPlace(const CallRecord& current) {
  return current_ = EndInPlace(current);
}

template <class Body>
sAnyval* Execute::Protected(Body body) {
  CallRecord* const caller = current_;
  sAnyval* result;
  try {
    result = body();
  } catch (...) {
    result = CatchError(caller);
  }
  // The error is now the caller's, who may well ignore it and go on.
  error_ = nullptr;
  return result;
}

}  // namespace rekon

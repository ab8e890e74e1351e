/*
 * Turns a source string into text that a test can compare: compile makes a lambda of it, run
 * executes that, and evaluate shows the result followed by the notes. Names resolve in two stages,
 * against CompileTime while compiling and against RunTime while executing. The notes are shared by
 * note, probe and evaluate, which empties them before it compiles. A source that names probe needs
 * an earlier set_probe, since the lookup takes the newest descriptor.
 */
#include "tests/compiler/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "compiler/source/compiler.h"
#include "compiler/source/function_lookup.h"
#include "compiler/source/source_compiler.h"
#include "compiler/tree/driver.h"
#include "interfaces/units.h"
#include "platform/functions/pack.h"
#include "platform/values/cells.h"
#include "platform/values/units.h"
#include "runtime/execute.h"
#include "runtime/opcodes.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

std::string notes;

sAnyval* note(UfxCallContext*, sAnyval* value) {
  // The leading space of each note separates it from the one before, and the first from the bar
  // that evaluate adds.
  notes += " " + show(value);
  return value;
}

sAnyval* probe(UfxCallContext* context, sAnyval* a, sAnyval* b) {
  note(context, a);
  return note(context, b);
}

// A deque leaves its elements where they are as it grows at the end, so descriptor addresses
// handed out earlier stay valid after another set_probe.
auto& probes = *new std::deque<sUfxFuncInfo>;  // Descriptors last as long as the process.

sAnyval* address(UfxCallContext* context, sAnyval* matrix) {
  const auto cells = reinterpret_cast<std::uintptr_t>(as<sMatrix>(matrix)->data.rvp);
  return make_number(context->gc, static_cast<double>(cells));
}

sAnyval* base_unit(std::size_t dimension) {
  UnitPowers powers{};
  powers.dims[dimension] = 1;
  return with_unit(gc(), sComplexOne, aUnit::mk(gc(), powers));
}

std::string without_suffix(std::string name) {
  // The order matters: x-f--r- loses both suffixes and becomes x, whereas x-r--f- would lose only
  // its last one.
  if (name.ends_with("-r-")) name.resize(name.size() - 3);
  if (name.ends_with("-f-")) name.resize(name.size() - 3);
  return name;
}

struct CompileTime : Environment {
  sAnyval* lookup(const char* marked) override {
    static const UfxRow rows[] = {{"note", note, 0, "typed_uvcall"},
                                  {"address", address, kFunctionBorrows}};
    static sUfxFuncInfo own[2];
    // Initialising a static runs describe_rows once, at the first lookup; the count itself is not
    // used.
    [[maybe_unused]] static const int count = describe_rows(own, {rows});

    const std::string name = without_suffix(marked);
    if (name == "ORIGIN") return make_number(gc(), origin);
    if (name == "kg" || name == "m" || name == "s")
      return base_unit(name == "m" ? 1 : name == "s" ? 2 : 0);
    const sUfxFuncInfo* descriptor = name == "note"      ? &own[0]
                                     : name == "address" ? &own[1]
                                                         : nullptr;
    if (name == "probe") descriptor = &probes.back();
    // Reached only when no test function matched, so note, address and probe win over built-in
    // functions of the same name.
    if (descriptor == nullptr) LookupBuiltInFunction(nullptr, name.c_str(), &descriptor);
    return descriptor != nullptr ? aFunction::mk(gc(), descriptor) : nullptr;
  }

  double origin = 0;
};

struct RunTime : Environment {
  sAnyval* lookup(const char* marked) override {
    const std::string name = without_suffix(marked);
    if (name == "mixed") {
      sMatrix* column = make_matrix(gc(), 2, 1);
      matrix_store_value(gc(), column, 0, 0, run(compile("m")));
      matrix_store_value(gc(), column, 1, 0, run(compile("(-mult 2 s)")));
      return column;
    }
    // Here a Case holds a name and the source of its value. That source is compiled and run at
    // each lookup, with the default origin of 0 whatever origin the outer program has.
    static constexpr Case kDefinitions[] = {
        {"zero", "0"},
        {"five", "5"},
        {"len", "(-mult 3 m)"},
        {"v", "(-mkMatrix 3 1 1 2 3)"},
        {"grid", "(-mkMatrix 2 2 1 2 3 4)"},
        {"call", "(-lambda (f) (f 0))"},
    };
    const auto found = std::ranges::find(kDefinitions, name, &Case::source);
    return found != std::end(kDefinitions) ? run(compile(found->expected)) : nullptr;
  }
};

}  // namespace

sLambda* compile(std::string_view source, double origin) {
  turn_on_united_values();
  CompileTime names;
  names.origin = origin;
  Compiler compiler;
  compiler.Initialize(gc());
  UfxCallContext context{gc(), nullptr};
  sAnyval* inputs[] = {aEnv::mk(gc(), &names), read(source)};
  sAnyval* code = nullptr;
  compiler.Eval(&context, 2, inputs, &code);
  return as<sLambda>(code);
}

sAnyval* run(sLambda* code) {
  RunTime names;
  // Each run starts from the same seed, so a program that draws random numbers draws the same ones
  // every time.
  int seed = 1;
  Execute evaluator(collector(), gc(), nullptr, nullptr, nullptr, nullptr, &seed, SI_SYSTEM,
                    aEnv::mk(gc(), &names), nullptr);
  sAnyval* result = nullptr;
  evaluator.EvalLambdaInEnv(code, nullptr, &result);
  return result;
}

std::string evaluate(std::string_view source, double origin) {
  notes.clear();
  const std::string result = show(run(compile(source, origin)));
  return notes.empty() ? result : result + " |" + notes;
}

void expect_results(const std::vector<Case>& cases, double origin) {
  // The switch stays on after the last turn, so a test that depends on it has to set it.
  for (const bool flow_graph : {false, true}) {
    SetFlowGraphOptimization(flow_graph);
    for (const auto& [source, expected] : cases) {
      EXPECT_EQ(evaluate(source, origin), expected)
          << source << (flow_graph ? "\nwith" : "\nwithout") << " the flow graph";
    }
  }
}

void set_probe(const char* calling_form, const char* hidden) {
  const UfxRow rows[] = {{"probe", probe, 0, calling_form, nullptr, hidden}};
  // A new descriptor is added rather than the last one changed, so code compiled under an earlier
  // form keeps that form.
  describe_rows({&probes.emplace_back(), 1}, {rows});
}

Listing listing(std::string_view source) {
  auto* code = as<sAnyvalVec>(compile(source)->_body);
  Listing result;
  std::vector<bool> looped(code->instruction_count());
  for (int position = 0; position < code->instruction_count(); ++position) {
    const sOpCode& instruction = code->instruction(position);
    const OpcodeTraits traits = TraitsOf(OpcodeOf(instruction));
    const auto* function = as<sFunction>(instruction.Params[2].value());
    // A function in the third parameter names the instruction; otherwise the opcode does.
    result.all.emplace_back(function != nullptr ? function->name() : traits.name);
    // A jump back closes a loop, from its target on.
    if (!traits.jumps || instruction.Params[0].integer() > position) continue;
    // Both ends are included: a jump at 9 back to 4 marks 4 to 9, and a jump to itself marks one
    // instruction. Nested loops overlap, so an inner instruction is marked by either jump but
    // listed once.
    std::fill(looped.begin() + instruction.Params[0].integer(), looped.begin() + position + 1,
              true);
  }
  for (std::size_t position = 0; position < looped.size(); ++position) {
    if (looped[position]) result.in_loops.push_back(result.all[position]);
  }
  return result;
}

std::string free_names(sAnyval* source, bool by_scan) {
  const auto place = [](std::string_view text, LocationTag location) {
    return std::string(text) + "@" + std::to_string(location);
  };
  try {
    const sCons* names =
        by_scan ? SourceCompiler::FreeNames(gc(), source)
                : as<sLambda>(SourceCompiler(gc(), nullptr).CompileProgram(source, true))->_bvs;
    std::string text;
    for (const sAnyval* name : elements(names)) {
      // Every entry ends in a space, the last one too, so an expected text has to end in one.
      text += place(as<sIdentifier>(name)->name(), as<sIdentifier>(name)->_error) + " ";
    }
    return text;
  } catch (const CompileError& failure) {
    const auto* error = as<sError>(failure.value);
    return error != nullptr ? place(error->text(), error->_error) : "thrown " + show(failure.value);
  } catch (...) {
    return "thrown";
  }
}

}  // namespace rekon::test

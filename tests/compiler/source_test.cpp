// The first stage alone: the records that source text becomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "compiler/source/source_compiler.h"
#include "tests/compiler/harness.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {
namespace {

// Writes a lambda as {parameters | locals : body}. Variables are told apart by address, as the tree
// compiler does it: a second one of the same name gets a prime.
class RecordWriter {
 public:
  // Takes the first record type that fits and leaves the rest to show(). Variables must pass
  // through variable() and not show(), or two of the same name would look alike.
  std::string write(sAnyval* value) {
    if (auto* name = as<sIdentifier>(value)) return variable(name);
    if (auto* f = as<sLambda>(value)) {
      // Parameters are written before locals and body, and the order of writing decides the
      // primes. An outer x that is a parameter stays x, and a local of the same name inside
      // becomes x'.
      std::string text = "{" + joined(f->_bvs);
      if (f->_flags & kLambdaVariadic) text += "...";
      if (f->_flags & kLambdaIgnoresVectorize) text += " whole";
      if (f->_local_vars != nullptr) text += " | " + joined(f->_local_vars);
      return text + " : " + write(f->_body) + "}";
    }
    if (auto* call = as<sApply>(value))
      return "(" + joined(Cons::mk(gc(), call->_f, call->_a)) + ")";
    // The definitions and the body share one list, so the last element inside the brackets is the
    // body: in [let [= a b] [= b' 1] a] it is a.
    if (auto* let = as<sLet>(value))
      return form("let", cAppendToList(gc(), let->_defns, make_list(gc(), let->_expr)));
    if (auto* defn = as<sDefn>(value)) return form("=", defn->_lhs, defn->_compiled_value);
    if (auto* set = as<sLocalAssign>(value)) return form("set", set->_lhs, set->_rhs);
    if (auto* loop = as<sWhile>(value)) return form("while", loop->_test, loop->_body);
    if (auto* loop = as<sFor>(value))
      return form("for", loop->_variable, loop->_range, loop->_body);
    if (auto* sequence = as<sSequence>(value)) return form("do", sequence->_sequence);
    // The otherwise value comes first, ahead of the pairs, as in [cases 2 [pair [set five 0] 1]].
    if (auto* block = as<sIfBlock>(value))
      return form("cases", Cons::mk(gc(), block->_otherwise, block->_equations));
    if (auto* pair = as<sPair>(value)) return form("pair", pair->_first, pair->_second);
    if (auto* cell = as<sSubscript>(value))
      return form("at", Cons::mk(gc(), cell->matrix, cell->subs->_list));
    if (auto* region = as<sSymbolicEval>(value)) return form("sym", region->_expression);
    if (auto* region = as<sNumericEval>(value)) return form("num", region->_expression);
    if (auto* region = as<sVectorize>(value)) return form("vec", region->_vec_expr);
    // What is quoted goes to show() whole, so a name inside it is plain data: it gets no prime and
    // does not count as a namesake.
    if (auto* literal = as<sEvalLiteral>(value)) return "'" + show(literal->_expression);
    if (auto* text = as<sSymbolicExpression>(value)) return "<" + std::string(text->text()) + ">";
    if (is<sFunction>(value)) return "<builtin>";
    if (is<sRange>(value)) return "<range>";
    return value->type == OpCode ? "<if>" : show(value);
  }

 private:
  // The number of primes is the position of this address among the variables of the same text. The
  // first x is found at 0 and written x, and the third at 2 and written x''. A new one is found at
  // the end, so its position is already right before it is added.
  std::string variable(const sIdentifier* name) {
    auto& namesakes = variables_[text_of(name)];
    const auto primes = std::ranges::find(namesakes, name) - namesakes.begin();
    if (primes == std::ssize(namesakes)) namesakes.push_back(name);
    return text_of(name) + std::string(primes, '\'');
  }
  // An empty list writes nothing, which is why a lambda without parameters begins with "{ :".
  std::string joined(const sCons* cells) {
    std::string text;
    for (sAnyval* element : elements(cells)) text += (text.empty() ? "" : " ") + write(element);
    return text;
  }
  std::string form(const std::string& word, sCons* cells) {
    return "[" + word + " " + joined(cells) + "]";
  }
  // A single argument of type sCons* goes to the overload above, where it matches exactly, and is
  // written as a list of elements. Any other record comes here and becomes the first element
  // itself.
  template <class... Parts>
  std::string form(const std::string& word, sAnyval* first, Parts... parts) {
    return form(word, make_list(gc(), first, parts...));
  }

  // Kept for the life of one writer, so primes are counted afresh for each compiled program.
  std::map<std::string, std::vector<const sIdentifier*>> variables_;
};

// Knows a few values, and answers every keyword with a symbol of its name.
class Surroundings : public Environment {
 public:
  // A null answer leaves a name free, and it becomes a parameter of the program. The exact names
  // are tried before the prefixes.
  sAnyval* lookup(const char* text) override {
    const std::string name = text;
    if (name == "five") return read("5");
    if (name == "list") return read("(-plus a)");
    // Both spellings are answered with a name. In ordinary mode alias becomes the constant 'other,
    // while under -SYMBOLIC_EVAL alias-s- stays a parameter in spite of the answer.
    if (name == "alias" || name == "alias-s-") return read("other");
    if (name == "range") return aRange::mk(gc(), read("1"), read("2"), read("3"));
    // These two make the plot cases below depend on a plot variable: t alone can be traced, and s
    // and t together are refused.
    if (name == "s" || name == "t") return read("\"-plotvar\"");
    // The prefix also fits a name that carries a mark, such as tolerant-s-.
    if (name.starts_with("tolerant")) return tolerant();
    // Cuts off the leading dash and everything from the next dash on: -plus-s- gives plus. With no
    // second dash, find returns npos and substr takes the rest of the name.
    if (name[0] == '-') return aSymbolicExpression::mk(gc(), name.substr(1, name.find('-', 1) - 1));
    return nullptr;
  }

 private:
  // A function of one visible and one hidden argument.
  static sFunction* tolerant() {
    sUfxFuncInfo descriptor{};
    // The hidden argument surfaces as a free name: (tolerant 1) compiles to a program with the
    // parameter TOL, which is passed on behind the visible argument.
    descriptor._hidden_args = make_list(gc(), read("TOL"));
    descriptor.english_name = aString::mk(gc(), "tolerant");
    return gc_record<sFunction>(gc(), 2, descriptor);
  }
};

// An error is written with its location, which is its offset in the text plus 1.
std::string compiled(sAnyval* source) {
  Surroundings surroundings;
  try {
    sAnyval* program = SourceCompiler(gc(), &surroundings).CompileProgram(source, false);
    std::string text = RecordWriter().write(program);
    // Generated names are all written p, so that the expected texts do not depend on what follows
    // the prefix. Each turn removes one occurrence, which ends the loop. A name that closes the
    // text has no delimiter, and replace then cuts the count to what is left.
    for (std::size_t at; (at = text.find("-templocal")) != std::string::npos;) {
      text.replace(at, text.find_first_of(" )", at) - at, "p");
    }
    return text;
  } catch (const CompileError& error) {
    return std::string(as<sError>(error.value)->text()) + " @" +
           std::to_string(as<sError>(error.value)->_error);
  }
}

void expect_all(std::initializer_list<std::pair<std::string, const char*>> cases) {
  for (const auto& [source, expected] : cases)
    EXPECT_EQ(compiled(read(source)), expected) << source;
}

// clang-format off
TEST(SourceCompiler, FreeNamesBecomeParametersMarkedWithTheirUse) {
  // Parameters stand in the reverse order of their first use. In the first case f as a function,
  // x, y and f as a value are met in that order, which gives {f y x f-f-. The f that is called and
  // the f that is passed are two parameters, since the mark belongs to the name. With nested forms
  // the mark of the innermost comes first, as in x-r--re--md-.
  expect_all({
    {"(f x y x five f)",                    "{f y x f-f- : (f-f- x y x 5 f)}"},
    {"(-SYMBOLIC_EVAL (f (-NUMERIC_EVAL x) x))", "{x-s- x f-s--f- : [sym (f-s--f- [num x] x-s-)]}"},
    {"(-RANGE_LOOP_PROTECT (x 1) (-plus x y))", "{y-rf- x-r- : (<plus> x-r- y-rf-)}"},
    {"(-RANGE_LOOP_PROTECT () (-RANGE_LOOP_PROTECT x))", "{x-r- : x-r-}"},
    {"(-plus (-MATRIX_DEF (-RAW_ERROR (-RANGE_LOOP_PROTECT x))) x)",
     "{x x-r--re--md- : (<plus> x-r--re--md- x)}"},
    {"(-plus (-COMPILE_LITERAL a) (-COMPILE_LITERAL_WITH_DEPS b))", "{b : (<plus> 'a 'b)}"},
    {"(-UnitSwitch a (-RANGE_TO_LOOP b c))", "{b a : b}"},
    {"(-FUNC_LITERAL f)",                   "{f-f- : f-f-}"},
    {"(-DoSketch ())",                      "{CWD : (<DoSketch> 0 CWD)}"},
    {"(-lambda x)",                         "{x : (<lambda> x)}"},
    // More than are kept without an index, and met again after it.
    {"(-plus a b c d e f g h i j a j)",     "{j i h g f e d c b a : (<plus> a b c d e f g h i j a j)}"},
  });
}

TEST(SourceCompiler, ValuesFromTheEnvironmentAreConstants) {
  // A name stands for its value only where it is read in ordinary mode. A function with hidden
  // arguments is wrapped in a lambda of its visible ones, even where it is not called.
  expect_all({
    {"(-plus list alias)",     "(<plus> '(-plus a) 'other)"},
    {"(-SYMBOLIC_EVAL alias)", "{alias-s- : [sym alias-s-]}"},
    {"(tolerant 1)",           "{TOL : ({p whole : (<builtin> p TOL)} 1)}"},
    {"(-SYMBOLIC_EVAL tolerant)", "{TOL-s- : [sym {p whole : (<tolerant> p TOL-s-)}]}"},
  });
}

TEST(SourceCompiler, EveryBindingIsAVariableOfItsOwn) {
  // A definition is visible only to what follows it: in (-let ((a b) (b 1)) a) the b read by a is
  // the outer one, and the second b becomes b'. A lambda is the exception and sees the name that
  // it is being bound to, so f can call itself. An assignment at the top makes its name a local of
  // a lambda without parameters, which is called at once.
  expect_all({
    {"(-localassign x (-plus x 1))",            "{x : ({ | x' : [set x' (<plus> x 1)]})}"},
    {"(-localassign x (-localassign x 1))",     "({ | x : [set x [set x 1]]})"},
    {"(-plus (-lambda (x) (-lambda (x -REST r) x)) x)", "{x : (<plus> {x' : {x'' r... : x''}} x)}"},
    {"(-lambda (x) (-lambda () (-localassign x 1)))", "{x : { : [set x 1]}}"},
    {"(-plus (-lambda () (-localassign z 1)) z)", "{z : (<plus> { | z' : [set z' 1]} z)}"},
    {"(-let ((a b) (b 1)) a)",                  "{b : [let [= a b] [= b' 1] a]}"},
    {"(-let ((f (-lambda () (f)))) f)",         "[let [= f { : (f)}] f]"},
    {"(-let () 1)",                             "1"},
    {"(-lambda () (-sequence ((-let ((a 1)) (-localassign z a)) z a)))",
     "{a : { | z : [do [let [= a' 1] [set z a']] z a]}}"},
    {"(-localassign (-SUBSCRIPT (-colref m 0) (.. 1)) 2)",
     "{ORIGIN : ({ | m : [set [at (<colref> m (<originate> 0 ORIGIN)) .. (<originate> 1 ORIGIN)] 2]})}"},
    {"(-for i 1 3 i i)", "{i : ({ | i' : [for i' [num (<mkRange> 1 i 3)] i']})}"},
    {"(-lambda ((-LocalScoping) -IgnoreVectorizeOp) () 1)", "{ whole : 1}"},
    // More at once than a compilation has room for on the stack, and again once they are gone.
    {"(-lambda (a b c d e f g h i) (-let ((j (-let ((a 1)) a)) (b 2)) (-plus a b i j)))",
     "{a b c d e f g h i : [let [= j [let [= a' 1] a']] [= b' 2] (<plus> a b' i j)]}"},
    {"(-plus (-lambda (a b c d e f g h i) i) (-lambda (i) (-let ((a i)) (-plus a b))) a)",
     "{a b : (<plus> {a' b' c d e f g h i : i} {i' : [let [= a'' i'] (<plus> a'' b)]} a)}"},
  });
}

TEST(SourceCompiler, ALoopSeesItsOwnAssignmentsToAnOutsideName) {
  // In the first case n is read by the test before the body assigns it, so the loop is wrapped in
  // a let that copies the outer n into n', and both test and body use n'. The parameter n is not
  // written. A constant such as five is carried in the same way, starting from 5.
  expect_all({
    {"(-while n (-localassign n (-sub n 1)))", "{n : [let [= n' n] [while n' [set n' (<sub> n' 1)]]]}"},
    {"(-while (-AND 1 five) (-ifblock (((-localassign five 0) . 1)) 2))",
     "[let [= five 5] [while (<and_op> 1 {-foobarvar : five}) [cases 2 [pair [set five 0] 1]]]]"},
    // Assigned before it is read, or only by a lambda: nothing is carried in.
    {"(-for i 1 (-sequence ((-localassign n 1) n)))", "({ | i n : [for i [num 1] [do [set n 1] n]]})"},
    {"(-while n (-lambda () (-localassign n 0)))", "{n : [while n { | n' : [set n' 0]}]}"},
  });
}

TEST(SourceCompiler, ComparisonChainsKeepTheirWrittenOrder) {
  // However the source nests the comparisons, the operators and the operands 0 to 3 come out from
  // left to right. Parentheses end the chain, and what they hold is compared as a value of its
  // own.
  const char* const chain = "(<EvalBoolSequence> [num (<mkList> '-LTEQ '-LTHAN '-EQUALS)] 0 1 2 3)";
  expect_all({
    {"(-EQUALS (-LTHAN (-LTEQ 0 1) 2) 3)", chain},
    {"(-LTEQ 0 (-LTHAN 1 (-EQUALS 2 3)))", chain},
    {"(-LTHAN (-LTEQ 0 1) (-EQUALS 2 3))", chain},
    {"(-LTHAN (-PARENS (-LTEQ 0 1)) 2)",   "(<LTHAN> (<LTEQ> 0 1) 2)"},
  });
}

TEST(SourceCompiler, FormsDependOnTheirMode) {
  // Inside -vectorize, -OR takes both operands as values; outside it the second is wrapped in a
  // lambda. The mode ends with its form, so an -OR beside a -vectorize is an ordinary one. Of a
  // -symbolic_switch only the operand of the current mode is compiled. The cases of an -ifblock
  // end at the first element that is not a pair, so (3 . 4) is dropped.
  expect_all({
    {"(-vectorize (-plus (-vectorize 1) (-OR 1 2)))", "[vec (<plus> [vec 1] (<or_func> 1 2))]"},
    {"(-plus (-vectorize 1) (-OR 1 2))",       "(<plus> [vec 1] (<or_op> 1 {-foobarvar : 2}))"},
    {"(-symbolic_switch 1 2)",                 "2"},
    {"(-SYMBOLIC_EVAL (-symbolic_switch (-NUMERIC_EVAL (-symbolic_switch 1 2)) 3))", "[sym [num 2]]"},
    {"(-SYMBOLIC_EVAL (-SUBSCRIPT 7 (.. 2)))",
     "{ORIGIN ORIGIN-s- : [sym (<symbolic_subscript> 7 ORIGIN-s- <MAT_COL> [num (<sub> 2 ORIGIN)])]}"},
    {"(-ifblock ((1 . 2) x (3 . 4)) -NA)",     "[cases '-NA [pair 1 2]]"},
    {"(_FONT_7_if 1 2 3)",                     "<if>"},
  });
}

TEST(SourceCompiler, SumsTakeTheirRangeWholeAndTheirTermAsALambda) {
  // The range is built as start, end and next value. Without a third number the next value is
  // start plus 1, giving (<mkRange> 2 n-r- (<plus> 2 1)), while 1, 3 and 9 in the source become 1
  // 9 3. The range is compiled outside the lambda of the term, so in the last case its r is the
  // outer one, marked -r-.
  expect_all({
    {"(-sum_op (-range (-EQUALS i 2) n) i)", "{n-r- : (<sum_op> (<mkRange> 2 n-r- (<plus> 2 1)) {i : i})}"},
    {"(-prod_op (-range (-EQUALS i 1) 3 9) n)", "{n : (<prod_op> (<mkRange> 1 9 3) {i : n})}"},
    {"(-lambda (r) (-sum_op r r))",          "{r-r- : {r : (<sum_op> r-r- {r' : r'})}}"},
  });
}

TEST(SourceCompiler, MalformedSourceIsRefusedAtItsPlace) {
  // A place of 0 means that the error carries no offset, since real ones start at 1. The place may
  // be that of the enclosing list: the 1 in (x 1) is reported at the list, @10, but a placeholder
  // at itself, @13. The last case is not thrown: the error is the value of the program, so show()
  // writes it without a place.
  expect_all({
    {"(-plus 1 -PLACEHOLDER)",       "missing operand @10"},
    {" (_FONT_7_if 1 2)",            "too few arguments @2"},
    {"(if 1 2 3 4)",                 "too many arguments @1"},
    {"(-lambda x 1)",                "cannot be defined @0"},
    {"(-lambda (x 1) 1)",            "cannot be defined @10"},
    {"(-lambda (x -PLACEHOLDER) 1)", "missing operand @13"},
    {"(-lambda (-REST) 1)",          "cannot be defined @0"},
    {"(-lambda (-REST a b) 1)",      "cannot be defined @0"},
    {"(-lambda other () 1)",         "cannot be defined @0"},
    {"(-localassign (f x) 1)",       "cannot be defined @1"},
    {"(-localassign (-SUBSCRIPT) 1)", "cannot be defined @1"},
    {"(-let x 1)",                   "NoDefnListInLet @0"},
    {"(-let (x) 1)",                 "NoListInDefn @0"},
    {"(-let ((x)) 1)",               "DefnListLengthNot2 @8"},
    {"(-let ((1 1)) 1)",             "LHSOfDefnNotIdentifier @0"},
    {"(-sequence x)",                "Argument to sequence must be a list. @1"},
    {"(-ifblock x 1)",               "Argument to sequence must be a list. @0"},
    {"(-SYMBOLIC_EVAL (-SUBSCRIPT m 1))", "Subscript list not found @0"},
    {"(-SUBSCRIPT m (1 2 3))",       "too many subscripts @1"},
    {"(-sum_op (-range (-EQUALS i 1)) i)", "too few arguments @10"},
    {"(-sum_op (-range (-EQUALS i) 2) i)", "cannot be defined @0"},
    {"(-for 3 -PLACEHOLDER 1)",      "error: not a name"},
  });
}

// A plot whose other arguments are their own numbers, but for two that are left empty.
std::string plot(const std::string& axes, const std::string& range_elements) {
  // Counted from 0 at the axes, each number equals its position among the arguments, with the
  // range elements at 2 and the empty ones at 3 and 12. A number in the compiled call thus tells
  // which argument has landed there.
  return "(-plot " + axes + " 1 " + range_elements +
         " -PLACEHOLDER 4 5 6 7 8 9 10 11 -PLACEHOLDER 13 14 15 16 17 18 19 20 21)";
}

TEST(SourceCompiler, PlotsBecomeCallsWithATraceOfTheRightKind) {
  EXPECT_EQ(compiled(read(plot("(30)", "()"))),
            "(<DoPlot> { : 6} { : 5} { : 4} { : 1} 1 0 0 0 11 2e307 13 14 7 8 9 10 (<mkList>) "
            "1 16 17 15 18 19 20 21)");
  // Each row holds the axes, the range elements and a piece of the expected call. One axis serves
  // several elements, and their curves are listed last first: 32 before 31. An empty axis is
  // filled by the plot variable found in the element, t in the third row. Two plot variables in
  // one element are refused at that element, @15.
  const char* const traces[][3] = {
    {"(30)", "(31 32)", "(<mkList> (<mkPair> 0 (<mkPair> { : 30} { : 32})) (<mkPair> 0 (<mkPair> { : 30} { : 31})))"},
    {"(range)", "((-NEG range))", "1 (<mkPair> (<mkList> <range>) {range : (<mkPair> range (<NEG> range))})"},
    {"(-PLACEHOLDER)", "((-NEG t))", "2 (<mkPair> '(t) {t : (<mkPair> t (<NEG> t))})"},
    {"(range)", "(t)", "0 (<mkPair> { : <range>} { : \"-plotvar\"})"},
    {"(t)", "((-plus s t))", "undefined @15"},
    {"(-PLACEHOLDER)", "(t)", "undefined @0"},
    {"()", "(t)", "missing operand @1"},
  };
  for (const auto& [axes, range_elements, expected] : traces) {
    // IsSubstring takes the piece first and the whole text second.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, expected, compiled(read(plot(axes, range_elements))));
  }
}

// Calls `depth` deep, with a name and a number beside each inner call and a name at the bottom.
std::string nested_calls(int depth) {
  // Built from the inside out, so level 0 is the innermost call: depth 2 gives "(f1 a1 (f0 a0 x
  // 2.5) 2.5)". The names come round again after seven levels.
  std::string text = "x";
  for (int level = 0; level < depth; ++level) {
    const std::string n = std::to_string(level % 7);
    text = "(f" + n + " a" + n + " " + text + " 2.5)";
  }
  return text;
}

// One call of `count` arguments, each name met twice.
std::string wide_call(int count) {
  std::string text = "(f";
  // All the names run through once before the first returns: 60 arguments use a0 to a30, and
  // argument 31 is a0 again.
  for (int n = 0; n < count; ++n) text += " a" + std::to_string(n % (count / 2 + 1));
  return text + ")";
}

// The scan makes no code, but must take every step that decides a name as the compiler does.
TEST(SourceCompiler, TheScanForFreeNamesFindsWhatTheCompilerFinds) {
  // No result is written down here, since the compiler itself supplies what is expected. The list
  // shows only where the two ways part, so a mistake common to both must be caught by the tests
  // with written results.
  const std::string sources[] = {
    // Plain calls, which are scanned without being compiled, and the forms inside them that are
    // left to the compiler all the same.
    "x",
    "(g (f x 1.5 \"t\" ()) (h y x) g y f)",
    nested_calls(15), nested_calls(16), nested_calls(40),
    wide_call(60), wide_call(64), wide_call(65), wide_call(200),
    "(f (-colref m 2) (-colref m) (-DoSketch x) (if a b c) (-if a b c))",
    "(f (-PARENS x) (-LTHAN (-LTHAN a b) c) (-LTHAN a b) ((g) y) (a . b))",
    "(f -NA (-STATIC_ENV) (-BREAK) (g (-PLACEHOLDER x)))",
    "(f (g (h (-SYMBOLIC_EVAL (k x)) y)) x)",
    "(-RANGE_LOOP_PROTECT () ((-lambda (a b) (f a c (-lambda (c) (g c b d)) (b))) (a b) c f))",
    "(f (-lambda (f) (f x (-lambda () (f y)))) f x (-lambda (x y) (x)))",
    "(-RANGE_LOOP_PROTECT () (f x (-RANGE_LOOP_PROTECT () (g y)) (-RANGE_LOOP_PROTECT (x) (h x y))))",
    "(-RANGE_LOOP_PROTECT (-RANGE_LOOP_PROTECT () (f x)))",
    "(f ((-lambda (x -REST r) (g x r)) 1) ((-lambda x x) 2) ((-lambda (-PLACEHOLDER) 1) 3))",
    "(f ((-lambda (1) y) 1) (-lambda -IgnoreVectorizeOp (x) (x y)) (-lambda (-NA) -NA))",
    "(-lambda (a b c d e f g h i j k l m n o p q) (z a q (-lambda (r) (r a z))))",
    "(f x y x five f)",
    "(-SYMBOLIC_EVAL (f (-NUMERIC_EVAL x) (-SYMBOLIC_QUOTE (-POP_MODE x)) x))",
    "(-RANGE_LOOP_PROTECT (x 1) (-plus x (-RAW_ERROR (-MATRIX_DEF y))))",
    "(-RANGE_LOOP_PROTECT () ((-lambda (x2) (-mkListOfUV x2)) (-plus (-mult x1 1.0001) 1)))",
    "(-plus (-COMPILE_LITERAL a) (-COMPILE_LITERAL_WITH_DEPS b) (-EVAL_LITERAL c) (-FUNC_LITERAL d))",
    "(-UnitSwitch a (-RANGE_TO_LOOP b c))",
    "(-TOP_LEVEL_LAMBDA (-DoSketch (-symbolic_switch p q)))",
    "(-vectorize (-plus (-AND a b) (-OR c d) (-STATIC_ENV) -NA))",
    "(-while n (-localassign n (-sub n m)))",
    "(-while (-AND 1 five) (-ifblock (((-localassign five 0) . 1) (-BREAK . k)) -CONTINUE))",
    "(-for i 1 (-sequence ((-localassign n i) n (-localassign i (-plus i 1)))))",
    "(-for i 1 3 i (-GTHAN i j))",
    "(-sequence ((-localassign t (-plus a 1)) (-for k (-range 1 n) (-localassign t (f t k)))))",
    "(-while n (-lambda () (-let ((n 1)) (-while m (-localassign m n)))))",
    "(-lambda (a -REST r) (-let ((b a) (c (-localassign d b))) (-plus b c d e)))",
    "(-onerror (-return x) (-localassign (-SUBSCRIPT (-colref m 0) (.. i)) 2))",
    "(-SYMBOLIC_EVAL (-SUBSCRIPT m (.. j)))",
    "(-EQUALS (-LTHAN (-LTEQ a 1) b) (if c d e))",
    "(-sum_op (-range (-EQUALS i (f j)) n) (-prod_op k (-mult i k)))",
    "(-sum_op (-range (-EQUALS i 2) 3 n) (-let ((i 1)) i))",
    "((-lambda (x) (-plus x w)) 1 2)",
    plot("(-PLACEHOLDER)", "((-NEG t) (-plus u v))"),
    plot("(x y)", "((f x) (g y))"),
    // Errors, thrown or yielded.
    "(-plus 1 -PLACEHOLDER)",
    "(-lambda (x 1) 1)",
    "(-let ((x 1) (y)) (-plus x z))",
    "(-SUBSCRIPT m (1 2 3))",
    "(-sum_op (-range (-EQUALS i 1)) i)",
    "(-plus a (-CompileError (g x)))",
    "(-plus a (-for 3 b 1))",
    "(if a b)",
    plot("()", "(t)"),
  };
  for (const std::string& source : sources) {
    sAnyval* read_source = read(source);
    EXPECT_EQ(free_names(read_source, /*by_scan=*/true), free_names(read_source, false)) << source;
  }
}

// Expressions that name the same things, with the same marks or other ones, at the same places or
// at others, one after another: each parameter has its own name, marks and place all the same.
TEST(SourceCompiler, FreeNamesOfOneExpressionAreNotThoseOfAnother) {
  // Each entry is a name with its marks and its offset plus 1, the last one met first: in (f x y)
  // the names stand at offsets 1, 3 and 5. A name used twice keeps its first place, so (f x x)
  // gives only x@4. The order of the rows matters: (f x y) returns after sources with other places
  // and marks, where anything wrongly kept from them would show.
  const std::pair<const char*, const char*> cases[] = {
    {"(f x y)",                          "y@6 x@4 f-f-@2 "},
    {"(f y x)",                          "x@6 y@4 f-f-@2 "},
    {"(f x y)",                          "y@6 x@4 f-f-@2 "},
    {"(f x x)",                          "x@4 f-f-@2 "},
    {"(x f y)",                          "y@6 f@4 x-f-@2 "},
    {"(-RANGE_LOOP_PROTECT () (f x y))", "y-rf-@30 x-rf-@28 f-f--rf-@26 "},
    {"(-RANGE_LOOP_PROTECT (x) (f x y))", "y-rf-@31 x-r-@29 f-f--rf-@27 "},
    {"(-RANGE_LOOP_PROTECT () (f x y))", "y-rf-@30 x-rf-@28 f-f--rf-@26 "},
    {"(g (f x y))",                      "y@9 x@7 f-f-@5 g-f-@2 "},
    {"(f x y)",                          "y@6 x@4 f-f-@2 "},
  };
  for (const bool by_scan : {true, false}) {
    for (const auto& [source, expected] : cases) {
      EXPECT_EQ(free_names(read(source), by_scan), expected) << source << " by scan " << by_scan;
    }
  }
  // Far more of them than anything keeps at once: the same name at many places, and after many
  // other names at the same place.
  for (int n = 0; n < 1000; ++n) {
    // The padding moves the same two names one place further in each turn: with n = 3, f is at 5
    // and x at 7.
    const std::string padding(n, ' ');
    // Starting at 1000 keeps every head five characters long, so x stays at 8 while the name
    // before it changes.
    const std::string head = "h" + std::to_string(1000 + n);
    const std::pair<std::string, std::string> more[] = {
      {padding + "(f x)", "x@" + std::to_string(n + 4) + " f-f-@" + std::to_string(n + 2) + " "},
      {"(" + head + " x)", "x@8 " + head + "-f-@2 "},
    };
    for (const auto& [source, expected] : more) {
      for (const bool by_scan : {true, false}) {
        // ASSERT leaves the test at the first mismatch, where EXPECT could report up to 4000 of
        // them.
        ASSERT_EQ(free_names(read(source), by_scan), expected) << source << " by scan " << by_scan;
      }
    }
  }
}
// clang-format on

}  // namespace
}  // namespace rekon::test

// What each kind of region becomes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "frontend/identifiers.h"
#include "frontend/syntax.h"
#include "support/list.h"
#include "tests/frontend/recorded_document.h"

namespace rekon::test {
namespace {

using testing::ElementsAre;

// Each text is the only region of its own document, so no Given stands above it and nothing else
// can add a request.
TEST(Requests, PlainRegionsBecomeOneRequest) {
  // The -EVAL around an expression is taken off, and a form that is no proper region is sent as a
  // placeholder. A function defined under the name WRITEPRN, with or without a font prefix,
  // becomes a call: parameter (file) and body M give (WRITEPRN file M). The name in lower case, or
  // a right side that is no -lambda, leaves it a definition.
  const std::pair<const char*, const char*> cases[] = {
      {"(-EVAL (f x 2))", "(f x 2)"},
      {"(-DEFINE (f x) 2)", "(-DEFINE (f x) 2)"},
      {"(-DEFINE x 1 2)", "-PLACEHOLDER"},
      {"(-plus 1 2)", "-PLACEHOLDER"},
      {"()", "-PLACEHOLDER"},
      {"(-NOTEQUALS a b)", "-PLACEHOLDER"},
      {"(-EQUALS a b c)", "-PLACEHOLDER"},
      {"Find", "Find"},
      {"(-DEFINE WRITEPRN (-lambda (file) M))", "(WRITEPRN file M)"},
      {"(-DEFINE _FONT_3_WRITEPRN (-lambda (a b) M))", "(_FONT_3_WRITEPRN a b M)"},
      {"(-DEFINE writeprn (-lambda (f) M))", "(-DEFINE writeprn (-lambda (f) M))"},
      {"(-DEFINE WRITEPRN M)", "(-DEFINE WRITEPRN M)"},
      {"(-DEFINE x (-plus (-mult y 1.0001) 1))", "(-DEFINE x (-plus (-mult y 1.0001) 1))"},
      {"(-DEFINE Given Find)", "(-DEFINE Given Find)"},
      {"(-DEFINE (-LTHAN a) -lambda)", "(-DEFINE (-LTHAN a) -lambda)"},
      {"(-EVAL (g (h -EQUALS Given) Find))", "(g (h -EQUALS Given) Find)"},
      {"(-EVAL ((-lambda (x) x) 1))", "((-lambda (x) x) 1)"},
      {"(f (g x) 1)", "-PLACEHOLDER"},
      {"(f (-lambda (x) x))", "-PLACEHOLDER"},
  };
  for (const auto& [text, sent] : cases) {
    EXPECT_THAT(RecordedDocument({text}).sent(), ElementsAre(sent)) << text;
  }
}

TEST(Words, RelationsAreKnownByTheirWholeName) {
  // The strict and the non-strict form share a kind, so a caller cannot tell -LTHAN from -LTEQ by
  // it. Names that are longer, shorter or in another case have none.
  const std::pair<const char*, std::optional<RelationKind>> cases[] = {
      {"-EQUALS", RelationKind::kEqual},
      {"-NOTEQUALS", RelationKind::kUnequal},
      {"-LTHAN", RelationKind::kLess},
      {"-LTEQ", RelationKind::kLess},
      {"-GTHAN", RelationKind::kGreater},
      {"-GTEQ", RelationKind::kGreater},
      {"-GTEQS", std::nullopt},
      {"-LT", std::nullopt},
      {"-EQUALs", std::nullopt},
      {"-plus", std::nullopt},
      {"-", std::nullopt},
      {"E", std::nullopt},
  };
  for (const auto& [name, kind] : cases) {
    EXPECT_EQ(relationKind(aIdentifier::mk(gc(), name)), kind) << name;
    // The two lookups must agree: a word has the role of a relation exactly when it has a kind.
    EXPECT_EQ(roleOf(aIdentifier::mk(gc(), name)) == WordRole::kRelation, kind.has_value()) << name;
  }
  EXPECT_EQ(relationKind(aIdentifier::mk(gc(), "")), std::nullopt);
  // A value that is no identifier has no kind either.
  EXPECT_EQ(relationKind(read("2")), std::nullopt);
}

// Solver words in odd places, -lambda and -let forms with missing or extra parts, and dotted pairs
// must come out exactly as they went in. Without a Given above, they also show that such words
// alone do not make a region a solver call.
TEST(Requests, NoOperandIsDropped) {
  for (const std::string form : {
           "(f 1 Given 2 find 3)",
           "(Given 1)",
           "(Finder 1)",
           "(_FONT_x_Find 1)",
           "(-SUBSCRIPT a (find 1))",
           "(-let ((minimize 1)) (-sequence (minimize 2)))",
           "(-lambda (Find x) Find)",
           "(-lambda -LocalScoping (x) (g x))",
           "(-lambda (-LocalScoping -IgnoreVectorizeOp) () 1)",
           "(-lambda x y)",
           "(-lambda (x))",
           "(-lambda a (x) b c)",
           "(-ifblock ((1 . (-LTHAN a b))) ())",
       }) {
    EXPECT_THAT(RecordedDocument({"(-EVAL " + form + ")"}).sent(), ElementsAre(form));
  }
}

// A broken rule does not make the edit fail: append() still expects S_OK. The error appears when
// the value is asked for, the engine gets no request, and the region is announced as stale once.
TEST(Requests, ABrokenRuleIsTheRegionsValue) {
  // A solver call has three leading operands before its unknowns, so (Find 0 0) is too short, and
  // (Maximize 0 0 0 f) names what to maximize but no unknown. A second solver in the same region
  // is refused too, even with an ODESolve between them.
  const struct {
    bool in_block;
    const char* text;
    std::string error;
  } cases[] = {
      {true, "(-DEFINE x 1)", "NotInSolve"},
      {true, "_FONT_2_given", "NotInSolve"},
      {true, "(-NOTEQUALS a b)", "NotInSolve"},
      {false, "(-EVAL (_FONT_12_Find 0 0 0 x))", "OnlyInSolve"},
      {false, "(-EVAL (minerr 0 0 0 x))", "OnlyInSolve"},
      {false, "(-GLOBEQ y (Minimize 0 0 0 f x))", "InvalGlobDef"},
      {true, "(-EVAL (Find 0 0))", "BadSolveBlock"},
      {true, "(-EVAL (Find 0 0 0 \"guess\" x))", "BadSolveBlock"},
      {true, "(-EVAL (Find 0 0 0 (-mkMatrix a b x)))", "BadSolveBlock"},
      {false, "(-EVAL (Maximize 0 0 0 f))", "BadSolveBlock"},
      {true, "(-EVAL (-plus (Find 0 0 0 x) (Find 0 0 0 y)))", "BadSolveBlock"},
      {true, "(-EVAL (-plus (MinErr 0 0 0 x) (ODESolve 0 0 t 1) (Find 0 0 0 y)))", "BadSolveBlock"},
      {true, "(-EQUALS x (Find 0 0 0 y))", "BadSolveBlock"},
      {true, "(-EQUALS a b c)", "BadSolveBlock"},
      {true, "(-EVAL (Find 0 0 0 x (g 5)))", "PPNumInPlaceOfUnknown"},
  };
  for (const auto& [in_block, text, error] : cases) {
    RecordedDocument document;
    // The Given has to come first to put the tested region inside its block. It sends no request
    // and raises no stale event, or the checks on sent() and takeStale() below would see it.
    if (in_block) document.append("Given");
    const RequestHandle h = document.append(text);
    EXPECT_EQ(document.value(h), "error: " + error) << text;
    EXPECT_THAT(document.sent(), ElementsAre()) << text;
    EXPECT_THAT(document.sink.takeStale(), ElementsAre(h)) << text;
  }
}

// The flag set in the record turns -DEFINE into -OPT_DEFINE. A record without a right side is an
// error of its region, and the request that "b" had is taken from the engine.
TEST(Requests, DefinitionRecordsKeepTheirFlagAndNeedBothSides) {
  RecordedDocument document({"a", "b"});
  document.list.update(1000,
                       rkComputeRequest::mk(gc(), Defn::mk(gc(), read("x"), read("1")), true));
  document.list.update(1001, rkComputeRequest::mk(gc(), Defn::mk(gc(), read("x"), nullptr), true));
  EXPECT_THAT(document.sent(), ElementsAre("(-OPT_DEFINE x 1)"));
  EXPECT_EQ(document.value(1001), "error: PPnullPtr");
}

// A region is processed again when a block comes or goes above it, and then means what it did.
TEST(Requests, ARegionMeansTheSameAfterABlockHasComeAndGoneAbove) {
  const std::pair<srkComputeRequest*, const char*> cases[] = {
      {region("(-DEFINE x (f y 1))"), "(-DEFINE x (f y 1))"},
      {rkComputeRequest::mk(gc(), _Eval, read("(-DEFINE (g t) t)"), nullptr, nullptr, true),
       "(-OPT_DEFINE (g t) t)"},
      {rkComputeRequest::mk(gc(), Defn::mk(gc(), read("y"), read("(h 2)")), true),
       "(-OPT_DEFINE y (h 2))"},
      {region("(-DEFINE WRITEPRN (-lambda (file) M))"), "(WRITEPRN file M)"},
      {region("(-EVAL (k 3))"), "(k 3)"},
  };
  for (const auto& [request, sent] : cases) {
    RecordedDocument document({"(-EVAL a)"});
    RequestHandle h = kNoRequest;
    ASSERT_EQ(document.list.add(PPNode::Side::kAfter, kLastRequest, request, &h), S_OK);
    // The region is processed once when added, again inside the block and a third time after the
    // Given has gone. Had an earlier pass changed the request itself, say the WRITEPRN definition
    // into its call, the later ones would start from the changed form and send something else.
    const RequestHandle given = document.add(PPNode::Side::kBefore, h, "Given");
    document.list.remove(given, nullptr);
    EXPECT_THAT(document.sent(), ElementsAre("a", sent)) << sent;
  }
}

TEST(Requests, GlobalsGoAboveTheDocumentInItsOrder) {
  RecordedDocument document({"(-EVAL first)", "(-GLOBEQ (-SUBSCRIPT v (3)) 7)"});
  document.add(PPNode::Side::kBefore, kFirstRequest, "(-GLOBEQ x 5)");
  const char* restore_x = "(-DEFINE x (-RANGE_LOOP_PROTECT TEMP))";
  const char* restore_v = "(-DEFINE v (-RANGE_LOOP_PROTECT TEMP))";
  // The first four requests compute each global into a temporary and give its name that value, x
  // before v as in the document. The last three are the document itself, where each global region
  // sets its name once more: x above "first" and v below it.
  EXPECT_THAT(document.sent(),
              ElementsAre("(-DEFINE TEMP 5)", restore_x, "(-DEFINE (-SUBSCRIPT TEMP (3)) 7)",
                          restore_v, restore_x, "first", restore_v));
}

TEST(Requests, SizeEndsInAValueOrAnErrorAndNotInACrash) {
  sCons* operands = nullptr;
  sAnyval* x = read("x");
  // Long but flat: 90,000 operands in one list, which must still get through to the engine.
  for (int i = 0; i < 90'000; ++i) operands = Cons::mk(gc(), x, operands);
  sAnyval* nested = x;
  // Each step wraps the last value in a list of one element, so here the depth grows and not the
  // length.
  for (int i = 0; i < 200'000; ++i) nested = aList::mk(gc(), Cons::mk(gc(), nested, nullptr));

  RecordedDocument document({"a", "b"});
  document.list.update(1000, rkComputeRequest::mk(gc(), _Eval, aList::mk(gc(), operands)));
  document.list.update(1001, rkComputeRequest::mk(gc(), _Eval, nested));
  EXPECT_EQ(document.value(1000), "\"computed\"");
  EXPECT_EQ(document.value(1001), "error: stack overflow");
}

// A rewritten list holds the elements it was given. It takes no cells while they are those of the
// original, and is the original itself when all of them are.
TEST(Requests, ARewrittenListIsTheOriginalWhereverItIsUnchanged) {
  sCons* const original = as<sList>(read("(a b c)"))->_list;
  sAnyval* const a = original->_hd;
  sAnyval* const b = original->_tl->_hd;
  sAnyval* const c = original->_tl->_tl->_hd;
  sAnyval* const x = read("x");
  // Elements are compared by address, so an equal copy in place of a, b or c would count as a
  // change.
  const std::vector<sAnyval*> unchanged{a, b, c};
  const std::vector<sAnyval*> cases[] = {
      {a, b, c}, {a, x, c}, {x, b, c}, {a, b, x}, {a, b}, {a, b, c, x}, {},
  };
  for (const std::vector<sAnyval*>& appended : cases) {
    RewrittenChain chain(gc(), original);
    for (sAnyval* value : appended) chain.append(value);
    sCons* const cells = chain.cells();
    std::vector<sAnyval*> answered;
    for (sAnyval* value : elements(cells)) answered.push_back(value);
    // For {a, b} this also rules out handing back the cells of the original, which would go on to
    // c.
    EXPECT_EQ(answered, appended);
    EXPECT_EQ(cells == original, appended == unchanged);
  }
}

}  // namespace
}  // namespace rekon::test

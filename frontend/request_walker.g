// The walk over the tree of a request (see request_tree.h). It tells the processor what it meets,
// and answers each expression with its block-closing call rewritten.
//
// Every tree fits this grammar. A word with a special role is a plain name wherever it cannot play
// that role, and a malformed form is passed on whole, for the compiler to complain about.

header "post_include_hpp" {
#include "frontend/processor.h"
}

header "post_include_cpp" {
#include "frontend/request_tree.h"
#include "frontend/syntax.h"
#include "platform/values/machine_stack.h"
#include "support/list.h"
}

options {
  language = "Cpp";
  namespace = "rekon";
  genHashLines = false;
}

{
namespace {

sAnyval* valueOf(const antlr::RefAST& tree) { return static_cast<AnyvalAST*>(tree.get())->value(); }
sList* listOf(const antlr::RefAST& tree) { return as<sList>(valueOf(tree)); }

// Alternatives are chosen by looking, since a syntactic predicate fails by throwing.
bool startsWith(const antlr::RefAST& list, int type) {
  return static_cast<const AnyvalAST*>(list.get())->firstChildType() == type;
}

// The number of elements of a lambda form; 0 for any other list.
int lambdaLength(const antlr::RefAST& list) {
  return startsWith(list, CRequestWalker::LAMBDA) ? list_length(listOf(list)->_list) : 0;
}

}  // namespace
}

class CRequestWalker extends TreeParser;

options {
  exportVocab = CRequestWalker;
  defaultErrorHandler = false;
}

tokens {
  LIST; BOOL_OP; GIVEN; PLACEHOLDER; UNIT_MODIFY; DEF; GLOBDEF; EVAL; BLOCK_CLOSE; LAMBDA; ID;
  COMPLEX; ANY; NULL_NODE;
}

request [CProcessor& p]
  : ( options { generateAmbigWarnings = false; }
    : def[p]
    | globdef[p]
    | eval[p]
    | GIVEN { p.given(); }
    | PLACEHOLDER
    | UNIT_MODIFY
    | BLOCK_CLOSE
    | { startsWith(_t, BOOL_OP) }? constraint[p, nullptr] { p.finishConstraint(); }
    | bare[p]
    )
  ;

def [CProcessor& p]
{ sAnyval *l, *e; }
  : #(DEF l=lhs[p] e=expr[p]) { p.define(l, e); }
  ;

globdef [CProcessor& p]
{ sAnyval *l, *e; }
  : #(GLOBDEF l=lhs[p] e=expr[p]) { p.globalDefine(l, e); }
  ;

eval [CProcessor& p]
{ sAnyval* e; }
  : #(EVAL e=expr[p]) { p.evaluate(e); }
  ;

bare [CProcessor& p]
{ [[maybe_unused]] sAnyval* e; }
  : e=expr[p] { p.expression(); }
  ;

// Relations that are nested directly form a chain. `before` is the operator that stands to the
// left of the first operand, or null at the start of the chain.
constraint [CProcessor& p, sAnyval* before]
{ check_machine_stack(); sCons* surplus; }
  : #(LIST op:BOOL_OP constraintOperand[p, before] constraintOperand[p, valueOf(op)]
      surplus=elements[p, nullptr])
    { if (surplus != nullptr) p.surplusOperands(); }
  ;

constraintOperand [CProcessor& p, sAnyval* before]
{ sAnyval* e = placeholder_sUnIdent; }
  : ( options { generateAmbigWarnings = false; }
    : { startsWith(_t, BOOL_OP) }? constraint[p, before]
    | (options { greedy = true; } : e=expr[p])?
      { before != nullptr ? p.addConstraint(before, e) : p.setConstraintOperand(e); }
    )
  ;

expr [CProcessor& p] returns [sAnyval* v = nullptr]
{ check_machine_stack(); }
  : ( options { generateAmbigWarnings = false; }
    : v=atom
    | { startsWith(_t, BLOCK_CLOSE) }? v=blockClose[p]
    | { lambdaLength(_t) == 3 || lambdaLength(_t) == 4 }? v=lambda[p]
    | v=app[p]
    )
  ;

// A target, or a list of parameters, is never a call.
lhs [CProcessor& p] returns [sAnyval* v = nullptr]
  : v=app[p]
  | v=atom
  ;

app [CProcessor& p] returns [sAnyval* v = nullptr]
{ sCons* c; }
  : #(list:LIST c=elements[p, listOf(list)->_list])
    { v = withElements(p.allocator(), listOf(list), c); }
  ;

// The walked elements of the chain `original`, which is itself the answer when none has changed.
elements [CProcessor& p, sCons* original] returns [sCons* c = nullptr]
{ RewrittenChain cells(p.allocator(), original); sAnyval* e; }
  : (e=expr[p] { cells.append(e); })* NULL_NODE { c = cells.cells(); }
  ;

blockClose [CProcessor& p] returns [sAnyval* v = nullptr]
{ sCons* c; }
  : #(call:LIST BLOCK_CLOSE c=elements[p, listOf(call)->_list->_tl])
    { v = p.blockClose(valueOf(call), c); }
  ;

lambda [CProcessor& p] returns [sAnyval* v = nullptr]
{
  const bool marked = lambdaLength(_t) == 4;
  RewrittenChain cells(p.allocator(), listOf(_t)->_list);
  sAnyval* e;
}
  : #(list:LIST
      word:LAMBDA { cells.append(valueOf(word)); }
      (options { greedy = true; } : { marked }? e=lhs[p] { cells.append(e); })?
      e=lhs[p] { cells.append(e); p.setLambdaParams(e); }
      e=expr[p] { cells.append(e); p.endLambda(); })
    { v = withElements(p.allocator(), listOf(list), cells.cells()); }
  ;

atom returns [sAnyval* v = valueOf(_t)]
  : ID | COMPLEX | BOOL_OP | LAMBDA | GIVEN | BLOCK_CLOSE | ANY
  ;

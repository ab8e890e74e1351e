// The translator, which is spread over translate*.cpp by the kind of form.
#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "compiler/tree/nodes.h"
#include "compiler/tree/scratch.h"
#include "interfaces/forms.h"

namespace rekon {

// A loop or the body of a function: what a break leaves.
//
// A break, a continue, a while loop and an if without otherwise may have no value of their own.
// They then yield that of the statement before them, which is kept in the exit variable.
struct ExitScope {
  bool is_loop = false;
  int traps_outside = 0;
  bool value_needed = false;  // The next statement to be translated must go to the exit variable.

  // Each is made when it is first asked for.
  asn_variable* variable = nullptr;
  asn_label* exit = nullptr;
  asn_label* next_turn = nullptr;

  asn_variable* exit_variable() { return variable ? variable : variable = MakeVariable(); }
  asn_label* exit_label() { return exit ? exit : exit = MakeLabel(); }
  asn_label* continue_label() { return next_turn ? next_turn : next_turn = MakeLabel(); }
};

// A return, a break or a continue.
struct Exit {
  const asn_lambda* function;
  const ExitScope* scope;  // What it leaves; null for a return.
  asn_label* target;       // Null for a return.
  asn* value;
  int traps;  // Where it stands.
  asn_body* node = nullptr;
};

// What has been translated so far. The lists are in the order of translation.
struct Translation {
  // In the arena: most programs name few variables, and taking heap memory for each would cost
  // more than looking it up.
  std::unordered_map<const sIdentifier*, asn_variable*, std::hash<const sIdentifier*>,
                     std::equal_to<const sIdentifier*>,
                     ArenaAllocator<std::pair<const sIdentifier* const, asn_variable*>>>
      variables;
  ScratchVector<asn_variable*> references;
  ScratchVector<Exit> exits;
  int while_loops = 0;
};

// Where in the program a form stands. An inner region works on a changed copy.
struct TranslateContext {
  Translation* translation;
  asn_lambda* function;
  ExitScope* scope;
  int traps = 0;  // Set in this function and not yet cleared.
  bool guarded = false;
  bool symbolic = false;
  bool vectorize = false;
  bool repeated = false;  // It may run more than once in a call of this function.

  // translate.cpp
  asn* TranslateNode(sAnyval* value) const;
  asn_list TranslateList(const sCons* values) const;
  asn* TranslateApply(const sApply& form) const;
  asn* TranslateMacro(std::string_view name, const sApply& form) const;
  // Applies a translated head, after checking the number of arguments.
  asn* Apply(asn* head, asn_list args, LocationTag location) const;
  // Applies the function of an operator's name as the source would, so that it takes care of units.
  asn* ApplyBuiltIn(asn_operator& function, asn_list args, LocationTag location = 0) const;
  asn* Raise(sString* message, LocationTag location) const;

  // translate_bindings.cpp
  asn_variable* Declare(sAnyval* name) const;
  asn* TranslateIdentifier(sIdentifier* identifier) const;
  asn* TranslateLambda(sLambda* form) const;
  asn* TranslateLet(const sLet& form) const;

  // translate_control.cpp
  asn* TranslateBody(sAnyval* body) const;
  asn* TranslateSequence(const sCons* statements) const;
  asn* TranslateIf(sAnyval* condition, sAnyval* then_value, sAnyval* else_value) const;
  asn* TranslateIfBlock(const sIfBlock& form) const;
  asn* TranslateOtherwise(sAnyval* otherwise) const;
  asn* TranslateOnError(const sOnError& form) const;
  asn* TranslateReturn(sAnyval* value) const;
  asn* TranslateBreak() const;
  asn* TranslateContinue() const;
  asn* Leave(const ExitScope* left, asn_label* target, asn* value) const;
  // `tree` as a call, which gives its variables a frame. The exits in it begin at `first_exit`.
  asn* InOwnFrame(asn* tree, std::size_t first_exit) const;

  // translate_loops.cpp
  asn* TranslateFor(const sFor& form) const;
  asn* TranslateWhile(const sWhile& form) const;
  asn* TranslateAccumulation(asn_operator& combine, sAnyval* neutral, asn* range, sAnyval* term,
                             LocationTag location) const;
  TranslateContext InLoop(ExitScope& loop) const;

  // translate_arrays.cpp
  asn* TranslateSubscript(const sSubscript& form) const;
  asn* TranslateOriginate(sAnyval* index, sAnyval* origin, LocationTag location) const;
  asn* TranslateAssignment(const sLocalAssign& form) const;
};

}  // namespace rekon

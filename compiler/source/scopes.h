// Which variable a name means at the place being compiled.
//
// Every variable is an identifier record of its own, and every reference to it is that very record.
// So the tree compiler can tell variables apart by address, whatever their names.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "platform/values/chains.h"
#include "support/ord_map.h"
#include "support/saved_value.h"

namespace rekon {

// A map from the names of identifiers. It borrows the texts, which never change.
template <class Value>
using IdentifierMap = OrdMap<const char*, Value, str_less>;

// The same, keeping its first few entries in itself: finding one of them walks no tree, and adding
// one takes no collector memory. An entry stays where it was put.
template <class Value>
class FewIdentifierMap {
 public:
  explicit FewIdentifierMap(IovAllocator* alloc) : alloc_(alloc) {}

  // The place of the value of `name`, or null.
  Value* find(const char* name) {
    for (std::size_t i = 0; i < used_; ++i) {
      const char* held = few_[i].name;
      if (held[0] == name[0] && std::strcmp(held, name) == 0) return &few_[i].value;
    }
    if (used_ < few_.size()) return nullptr;
    auto* node = more_.find(name);
    return node != nullptr ? &node->value : nullptr;
  }
  const Value* find(const char* name) const {
    return const_cast<FewIdentifierMap*>(this)->find(name);
  }

  // For a name that it does not hold yet; the place of its value.
  Value* insert(const char* name, Value value) {
    if (used_ < few_.size()) {
      few_[used_] = {name, value};
      return &few_[used_++].value;
    }
    return &more_.insert(alloc_, name, value)->value;
  }

 private:
  struct Entry {
    const char* name;
    Value value;
  };

  // Left unset: an entry is read only once it has been put, and a compilation makes two maps.
  std::array<Entry, 8> few_;
  std::size_t used_ = 0;
  IovAllocator* alloc_;
  IdentifierMap<Value> more_;
};

inline const char* text_of(const sIdentifier* identifier) { return identifier->_name->data.val; }

// All of this lives on the machine stack or in collector memory.
class Scopes {
  struct Binding;

 public:
  // The names of a let, visible for as long as this lives.
  class Block {
   public:
    explicit Block(Scopes& scopes) : scopes_(scopes) {}
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // A new variable, which hides any other of that name.
    sIdentifier* bind(const sIdentifier* name);

   protected:
    friend class Scopes;
    Binding* push(const sIdentifier* name);

    Scopes& scopes_;
    Binding* latest_ = nullptr;
  };

  // The names of a lambda or of the whole expression: those it binds, and those its body assigns.
  class Function : public Block {
   public:
    explicit Function(Scopes& scopes);
    ~Function() { scopes_.function_ = enclosing_; }

    // The locals that start as 0, oldest first.
    sCons* locals() const { return locals_.cells(); }
    // `body` inside a let of the locals that start with a value from outside.
    sAnyval* enclose(sAnyval* body) const;

   private:
    friend class Scopes;

    Function* enclosing_;
    ChainBuilder locals_;
    sCons* carried_in_ = nullptr;
    bool in_loop_ = false;
  };

  // The repeated parts of a loop, for as long as this lives.
  //
  // A name becomes a local where it is first assigned, and means the outside value before that. But
  // in a loop the text before the assignment also runs after it, and must then see the new value.
  // So a name that a loop reads and then assigns is a local all along, which starts with the
  // outside value.
  class Loop {
   public:
    Loop(Scopes& scopes, std::initializer_list<const sAnyval*> source);

   private:
    SavedValue<bool> was_in_loop_;
  };

  // Without `making_code`, nothing is made that only the code would read: a variable is then
  // the name's own record, which only marks it as bound, and no locals are listed.
  Scopes(IovAllocator* alloc, bool making_code)
      : alloc_(alloc), making_code_(making_code), innermost_(alloc) {}
  Scopes(const Scopes&) = delete;
  Scopes& operator=(const Scopes&) = delete;

  // The variable that `name` means, or null.
  sIdentifier* ScopeFind(const sIdentifier* name) const;

  // The same; but where there is none, a new local of the innermost function.
  sIdentifier* AddLocal(const sIdentifier* name);

  // What a read of `name`, which no variable bears, compiles to: `outside_value`, or the local of
  // an enclosing loop that now starts with it.
  sAnyval* read_from_outside(const sIdentifier* name, sAnyval* outside_value);

 private:
  struct Binding {
    sIdentifier* variable;  // Null while a loop is only expected to assign the name.
    Function* function;
    Binding** innermost;  // Where the name's innermost binding is kept.
    Binding* hidden;      // The next one of the same name.
    Binding* older;       // The next one of the same block, or of the spare records.
  };

  Binding* binding_of(const sIdentifier* name) const;
  sIdentifier* new_variable(const sIdentifier* name) const;
  void expect_assignments(const sAnyval* source);
  Binding* new_binding();

  IovAllocator* alloc_;
  bool making_code_;
  // The place of each name's innermost binding. A place is never given up, so one serves all the
  // bindings of its name.
  FewIdentifierMap<Binding*> innermost_;
  Function* function_ = nullptr;
  // A binding lasts only as long as its block, and its record then serves again. Most compilations
  // need no more records at a time than there are here. They are left unset, as each is filled in
  // whole when it is first handed out.
  Binding* spare_ = nullptr;
  Binding records_[8];
  std::size_t records_used_ = 0;
};

// The name that an assignment to `target` changes, through any subscripts; or null.
const sIdentifier* assigned_name(const sAnyval* target);

}  // namespace rekon

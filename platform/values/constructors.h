// The makers of data records. Each takes the allocator first, never answers null, and throws
// std::bad_alloc when memory is refused. Units are made in units.h, program forms in forms.h.
#pragma once

#include <cstddef>
#include <string_view>

#include "interfaces/environment.h"
#include "interfaces/functions.h"
#include "interfaces/values.h"
#include "platform/values/allocation.h"

namespace rekon {

struct Cons {
  static sCons* mk(IovAllocator* gc, sAnyval* head, sCons* tail) {
    sCons* cell;
    if (FAILED(gc->mkCons(&cell))) throw_gc_alloc_failure();
    *cell = {head, tail};
    return cell;
  }
};

// Fills an unfilled record, its kind included.
inline sComplex* SetComplex(sComplex* number, double real, double imaginary) {
  return new (number) sComplex{{}, {real, imaginary}};
}

inline sComplex* make_number(IovAllocator* gc, scalar_val value) {
  sComplex* number;
  if (FAILED(gc->mkComplex(&number))) throw_gc_alloc_failure();
  return SetComplex(number, value.rp, value.ip);
}

inline sComplex* make_number(IovAllocator* gc, double real, double imaginary = 0) {
  return make_number(gc, scalar_val{real, imaginary});
}

// Texts are copied.
struct aString {
  static sString* mk(IovAllocator* gc, std::string_view text);
  // Texts are never changed, so one may stand for all of its spelling: this may be one made before.
  static sString* shared(IovAllocator* gc, std::string_view text);
};

struct aSymbolicExpression {
  static sSymbolicExpression* mk(IovAllocator* gc, std::string_view text);
};

struct aIdentifier {
  // An unresolved name.
  static sIdentifier* mk(IovAllocator* gc, sString* name, LocationTag tag = 0);
  static sIdentifier* mk(IovAllocator* gc, std::string_view name, LocationTag tag = 0);
  // A local variable.
  static sIdentifier* mk(IovAllocator* gc, sString* name, sLocalDef place, LocationTag tag);
};

struct aError {
  static sError* mk(IovAllocator* gc, sString* message, LocationTag location, int argument,
                    sAnyval* next) {
    return gc_record<sError>(gc, location, argument, message, next);
  }
  static sError* mk(IovAllocator* gc, std::string_view message, LocationTag location = 0,
                    int argument = 0, sAnyval* next = nullptr) {
    return mk(gc, aString::mk(gc, message), location, argument, next);
  }
};

inline sError* mkError(UfxCallContext* context, std::string_view text, int argument = 0,
                       LocationTag location = 0) {
  return aError::mk(context->gc, text, location, argument);
}

// The error of an argument that is not what `text` asks for: the argument's own message and place
// when it is itself an error, else `text`.
sError* patch_error(UfxCallContext* context, std::string_view text, sAnyval* value, int argument);

struct aList {
  static sList* mk(IovAllocator* gc, sCons* cells, LocationTag tag = 0) {
    return gc_record<sList>(gc, tag, cells);
  }
};

struct aPair {
  static sPair* mk(IovAllocator* gc, sAnyval* first, sAnyval* second) {
    return gc_record<sPair>(gc, first, second);
  }
};

struct aRange {
  static sRange* mk(IovAllocator* gc, sAnyval* first, sAnyval* second, sAnyval* last) {
    return gc_record<sRange>(gc, first, second, last);
  }
};

struct aMatrix {
  // Takes over arrays from mkDbl, of `allocSize` bytes each; either may be null. For a matrix of
  // zeros see make_matrix in cells.h.
  static sMatrix* mk(IovAllocator* gc, int rows, int columns, double* real, double* imaginary,
                     std::size_t allocSize);
  // `count` zeros. More than a matrix can hold are refused.
  static double* mkDbl(IovAllocator* gc, std::size_t count);
};

inline sMatrix* mkMatrix(UfxCallContext* context, int rows, int columns, double* real,
                         double* imaginary, std::size_t allocSize) {
  return aMatrix::mk(context->gc, rows, columns, real, imaginary, allocSize);
}

struct aUnitedValue {
  static sUnitedValue* mk(IovAllocator* gc, sAnyval* unit, sAnyval* value) {
    return gc_record<sUnitedValue>(gc, value, unit);
  }
};

struct aFunction {
  static sFunction* mk(IovAllocator* gc, const sUfxFuncInfo* descriptor,
                       sAnyval* builtins = nullptr) {
    return gc_record<sFunction>(gc, descriptor->arity(), *descriptor, builtins);
  }
};

struct aLambda {
  // Its arity is the number of parameters.
  static sLambda* mk(IovAllocator* gc, sCons* parameters, sAnyval* body, sAnyval* uncompiled_body,
                     sGlobalList* environment, int size, int level, std::uint32_t flags,
                     sCons* locals);
  // A closure: a copy of `lambda` that has captured `frame`.
  static sLambda* mk(IovAllocator* gc, const sLambda* lambda, sAnyval* frame) {
    auto* closure = gc_new<sLambda>(gc, *lambda);
    closure->_closure = frame;
    return closure;
  }
};

struct aEnv {
  static sEnv* mk(IovAllocator* gc, Environment* environment) {
    return gc_record<sEnv>(gc, environment);
  }
};

}  // namespace rekon

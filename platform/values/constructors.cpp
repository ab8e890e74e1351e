#include "platform/values/constructors.h"

#include <array>
#include <climits>
#include <cstdint>

#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/forms.h"
#include "platform/values/text_hash.h"

namespace rekon {
namespace {

// The characters follow the record in one block, which comes zeroed and so ends them. A NUL
// within `text` ends them too. The record points only into its own block, which the collector
// therefore need not scan.
template <class T>
T* make_text(IovAllocator* gc, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.size() >= INT_MAX) throw_gc_alloc_failure();
  auto* block = static_cast<char*>(gc_allocate_unscanned(gc, sizeof(T) + text.size() + 1));
  char* characters = block + sizeof(T);
  text.copy(characters, text.size());
  return new (block) T{{}, {characters, static_cast<int>(text.size())}};
}

}  // namespace

sString* aString::mk(IovAllocator* gc, std::string_view text) {
  return make_text<sString>(gc, text);
}

sSymbolicExpression* aSymbolicExpression::mk(IovAllocator* gc, std::string_view text) {
  return make_text<sSymbolicExpression>(gc, text);
}

sIdentifier* aIdentifier::mk(IovAllocator* gc, sString* name, LocationTag tag) {
  return gc_record<sIdentifier>(gc, tag, name, int{kIdentifierUnresolved});
}

namespace {

// The same few names are spelled over and over, by documents and by the compiler.
//
// Each text made lately keeps its hash beside it, so that a text that is not there is told from
// the one in its place without a look at that, which lies anywhere in the heap. A hash is less than
// any address, and so keeps nothing alive.
constexpr std::size_t kRecentTexts = 512;
constinit std::array<sString*, kRecentTexts> recent_texts{};
constinit std::array<std::uint32_t, kRecentTexts> recent_hashes{};

// Most names that a reader makes are found here, so the search is made in place in each caller.
[[gnu::always_inline]] inline sString* shared_text(IovAllocator* gc, std::string_view text) {
  const auto hash = static_cast<std::uint32_t>(text_hash(text));
  const std::size_t slot = hash % kRecentTexts;
  sString*& made = recent_texts[slot];
  if (made == nullptr || recent_hashes[slot] != hash || made->text() != text) [[unlikely]] {
    made = aString::mk(gc, text);
    recent_hashes[slot] = hash;
  }
  return made;
}

}  // namespace

sString* aString::shared(IovAllocator* gc, std::string_view text) { return shared_text(gc, text); }

sIdentifier* aIdentifier::mk(IovAllocator* gc, std::string_view name, LocationTag tag) {
  return mk(gc, shared_text(gc, name), tag);
}

sIdentifier* aIdentifier::mk(IovAllocator* gc, sString* name, sLocalDef place, LocationTag tag) {
  auto* identifier = gc_record<sIdentifier>(gc, tag, name, int{kIdentifierLocal});
  identifier->_local = place;
  return identifier;
}

sError* patch_error(UfxCallContext* context, std::string_view text, sAnyval* value, int argument) {
  const auto* error = as<sError>(value);
  if (error == nullptr) return mkError(context, text, argument);
  return aError::mk(context->gc, error->description, error->_error, argument, error->_next_error);
}

sMatrix* aMatrix::mk(IovAllocator* gc, int rows, int columns, double* real, double* imaginary,
                     std::size_t allocSize) {
  if (allocSize > kMaxMatrixCells * sizeof(double)) throw_gc_alloc_failure();
  const array_val data{static_cast<std::uint32_t>(allocSize), 0, real, imaginary, {rows, columns}};
  return gc_record<sMatrix>(gc, rows, data);
}

double* aMatrix::mkDbl(IovAllocator* gc, std::size_t count) {
  double* array;
  if (count > kMaxMatrixCells || FAILED(gc->mkDblVec(&array, count))) throw_gc_alloc_failure();
  return array;
}

sLambda* aLambda::mk(IovAllocator* gc, sCons* parameters, sAnyval* body, sAnyval* uncompiled_body,
                     sGlobalList* environment, int size, int level, std::uint32_t flags,
                     sCons* locals) {
  auto* lambda = gc_record<sLambda>(gc, level, size, list_length(parameters), parameters, body,
                                    uncompiled_body, environment);
  lambda->_flags = flags;
  lambda->_local_vars = locals;
  return lambda;
}

sApply* aApply::mk(IovAllocator* gc, sAnyval* function, sCons* arguments, LocationTag tag) {
  return gc_record<sApply>(gc, tag, function, list_length(arguments), arguments);
}

sDefn* Defn::mk(IovAllocator* gc, sAnyval* lhs, sAnyval* source) {
  auto* definition = gc_record<sDefn>(gc, lhs);
  definition->_source_value = source;
  return definition;
}

srkComputeRequest* rkComputeRequest::mk(IovAllocator* gc, _ComputeRequestType kind, sAnyval* value,
                                        sDefn* definition, sCons* cells, bool optimize) {
  auto* request = gc_record<srkComputeRequest>(gc, kind, char{optimize});
  if (kind == _Define) {
    request->_defn = definition;
  } else if (value != nullptr) {
    request->_anyval = value;
  } else {
    request->_cons = cells;
  }
  return request;
}

}  // namespace rekon

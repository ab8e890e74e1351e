// The front end and the real engine, with allocations refused at one point after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/built_ins.h"
#include "platform/com/activation.h"
#include "platform/com/com_object.h"
#include "tests/frontend/regions.h"

namespace rekon::test {
namespace {

// Passes the work on to the real collector, but first lets grants() decide on each of the five
// allocating calls. Frees and handles do not count against the plan.
class RefusingCollector final : public ComObject<IGarbageCollector, IovAllocator> {
 public:
  // Grants `granted` allocations, refuses the next `refused` ones, and grants the rest.
  void plan(int granted, int refused) { granted_ = granted, refused_ = refused; }
  bool has_refused() const { return granted_ < 0; }

  HRESULT gcAlloc(void** out, std::size_t size) override {
    return grants() ? gc()->gcAlloc(out, size) : E_OUTOFMEMORY;
  }
  HRESULT mkDblVec(double** out, std::size_t count) override {
    return grants() ? gc()->mkDblVec(out, count) : E_OUTOFMEMORY;
  }
  HRESULT mkComplex(sComplex** out) override {
    return grants() ? gc()->mkComplex(out) : E_OUTOFMEMORY;
  }
  HRESULT mkCons(sCons** out) override { return grants() ? gc()->mkCons(out) : E_OUTOFMEMORY; }
  HRESULT mkOpCode(sOpCode** out) override {
    return grants() ? gc()->mkOpCode(out) : E_OUTOFMEMORY;
  }

  HRESULT gcFree(void* memory) override { return gc()->gcFree(memory); }
  HRESULT set_stack_root(void** top, void** end) override {
    return collector()->set_stack_root(top, end);
  }
  HRESULT AllocHandle(sAnyval*** out) override { return collector()->AllocHandle(out); }
  HRESULT RemoveHandle(sAnyval** handle) override { return gcFree(handle); }
  HRESULT AllocConsHandle(sCons*** out) override { return collector()->AllocConsHandle(out); }
  HRESULT RemoveConsHandle(sCons** handle) override { return gcFree(handle); }
  HRESULT CollectIfNeeded() override { return S_OK; }

  HRESULT set_globals_root(sGlobalsDEQ*) override { return E_NOTIMPL; }
  HRESULT set_frame_root(sFrame**) override { return E_NOTIMPL; }
  HRESULT set_ufx_frame_root(sUfxFrame**) override { return E_NOTIMPL; }
  HRESULT CreateObject(BaseType, sAnyval**) override { return E_NOTIMPL; }
  HRESULT Collect() override { return E_NOTIMPL; }
  HRESULT Compact() override { return E_NOTIMPL; }
  HRESULT Generation(int*) override { return E_NOTIMPL; }

 private:
  // With plan(2, 1), calls one and two bring granted_ to 0, the third brings it to -1 and refused_
  // to 0 and is refused, and the fourth brings refused_ to -1 and is granted, as are those after
  // it. refused_ stays untouched while grants last.
  bool grants() { return --granted_ >= 0 || --refused_ < 0; }

  int granted_ = 0;
  int refused_ = 0;
};

// No region may be lost without a trace: the last one would then show another number.
constexpr const char* kSheet[] = {"(-DEFINE x -1)",          "(-DEFINE x two)",
                                  "(-GLOBEQ two 2)",         "Given",
                                  "(-EQUALS (-mult x x) 9)", "(-DEFINE x (Find TOL CTOL 0 x))",
                                  "(-EVAL (-GTHAN x 2.9))"};

TEST(Refusal, GivesAnErrorAndLeavesTheDocumentWhole) {
  const auto functions = create_instance<IFunctionManager>(kFunctionManagerProgID);
  functions->LoadAllFunctions();
  RefusingCollector heap;
  for (const int refused : {1, 30}) {
    // Moves the refusal one allocation further each time up to 20, then in growing steps (20, 22,
    // 24). It ends after a run that finished before its refusal was due; the test for 0 lets the
    // first run start.
    for (int granted = 0; granted == 0 || heap.has_refused(); granted += 1 + granted / 20) {
      SCOPED_TRACE(testing::Message() << refused << " refused after " << granted);
      const auto server = create_instance<IRekonServer>(kFrontEndProgID);
      // Grants everything, so that a refusal can only fall into the edits and the evaluation
      // below.
      heap.plan(0, 0);
      ASSERT_EQ(server->Initialize(0, 1, &heap, nullptr, functions.get(), nullptr), S_OK);
      query<IBuiltIn>(server)->SetTOL(1e-3);
      query<IBuiltIn>(server)->SetCTOL(1e-3);
      query<IBuiltIn>(server)->SetORIGIN(0);

      heap.plan(granted, refused);
      RequestHandle last;
      for (const char* text : kSheet) {
        while (server->addAfter(kLastRequest, region(text), &last) == E_OUTOFMEMORY) continue;
      }
      // Asking again is all that it takes.
      sAnyval* value = nullptr;
      // One try more than there are refusals, so the last try must find memory even if each
      // earlier one met just a single refusal.
      for (int tries = 0; tries <= refused; ++tries) {
        ASSERT_EQ(server->getValue(last, &value), S_OK);
        if (!is<sError>(value)) break;
      }
      // With all regions in place the guess is 2, x * x = 9 gives 3, and 3 > 2.9 shows 1. Without
      // the second definition the guess would be -1, which leads to -3 and shows 0.
      EXPECT_EQ(show(value), "1");
      server->Unload();
    }
  }
}

}  // namespace
}  // namespace rekon::test

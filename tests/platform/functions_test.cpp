/*
 * Tests the function manager with a sample pack, a shared library that adds and removes its own
 * registry entry through exported functions. Each test gets a new manager and a scratch registry,
 * has the pack register, calls `LoadAllFunctions` and then looks functions up by name.
 * Registration has to come before loading.
 */
#include <gtest/gtest.h>

#include "platform/functions/pack.h"
#include "platform/values/constructors.h"
#include "tests/fixtures/fixtures.h"
#include "tests/platform/scratch.h"

namespace rekon::test {
namespace {

class FunctionManager : public testing::Test {
 protected:
  static HRESULT call_pack(const char* entry) {
    return reinterpret_cast<HRESULT (*)()>(library_export(SAMPLE_PACK, entry))();
  }
  const sUfxFuncInfo* find(const char* name) {
    const sUfxFuncInfo* found;
    const HRESULT result = manager_->LookupN(name, &found);
    // The result code and the pointer must agree at every lookup: S_FALSE goes with null.
    EXPECT_EQ(result, found != nullptr ? S_OK : S_FALSE);
    return found;
  }

  UfxCallContext context_{gc(), nullptr};
  ComPtr<IFunctionManager> manager_ = create_instance<IFunctionManager>(kFunctionManagerProgID);
  // Members are initialized in order, so the manager is created before the registry is redirected
  // to one without its class.
  ScratchVariable registry_{"REKON_REGISTRY", "registry"};
};

TEST_F(FunctionManager, ServesThePacksThatAreRegistered) {
  ASSERT_EQ(call_pack("DllRegisterServer"), S_OK);
  ASSERT_EQ(manager_->LoadAllFunctions(), S_OK);
  EXPECT_EQ(find("Second"), nullptr);

  const sUfxFuncInfo* second = find("second");
  const sUfxFuncInfo* count = find("count");
  ASSERT_TRUE(second != nullptr && count != nullptr);
  manager_.reset();  // Descriptors outlive it.

  sAnyval* const args[] = {read("a"), read("b"), read("c")};
  EXPECT_EQ(second->arity(), 3);
  EXPECT_EQ(show(second->Execute.call_fixed(&context_, args)), "b");
  EXPECT_EQ(show(aList::mk(gc(), second->_hidden_args)), "(TOL ORIGIN)");
  EXPECT_EQ(second->_Unit->text(), "valcall");
  // Arity 0 marks a function of any number of arguments, called through `call_variadic`; here it
  // counts the three it is given.
  EXPECT_EQ(count->arity(), 0);
  EXPECT_EQ(show(count->Execute.call_variadic(&context_, args)), "3");
}

TEST_F(FunctionManager, DoesNotLoadAPackThatHasLeft) {
  ASSERT_EQ(call_pack("DllRegisterServer"), S_OK);
  ASSERT_EQ(call_pack("DllUnregisterServer"), S_OK);
  EXPECT_EQ(manager_->LoadAllFunctions(), S_OK);
  EXPECT_EQ(find("count"), nullptr);
}

TEST_F(FunctionManager, ReportsALostPackAndLoadsTheOthers) {
  edit_registry([](Registry& entries) { entries["pack/" + guid_text({})] = "libgone.so"; });
  ASSERT_EQ(call_pack("DllRegisterServer"), S_OK);
  // The lost pack shows in the result, yet must not keep the sample pack from loading.
  EXPECT_TRUE(FAILED(manager_->LoadAllFunctions()));
  EXPECT_NE(find("count"), nullptr);
}

}  // namespace
}  // namespace rekon::test

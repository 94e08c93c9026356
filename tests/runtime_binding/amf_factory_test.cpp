// The binding to the AMF runtime: loading, one reference per Init, the results of every
// failing step, and the release of the library with the last reference.
#include <gtest/gtest.h>

#include "loader_spy.h"
#include "runtime_binding/amf_factory.h"
#include "sim/amfrt/amfrt_control.h"

namespace {

class AmfFactoryTest : public ::testing::Test {
 protected:
  // The simulated runtime and the loader spy keep their state for the whole process, so counts,
  // faults and scripts from an earlier test would carry over without these resets.
  void SetUp() override {
    amfrt_reset();
    loader_spy::Reset();
  }
  // Runs after the test body has ended, so helpers local to the test are already destroyed and
  // whatever they held must be gone.
  void TearDown() override { EXPECT_EQ(amfrt_live_objects(nullptr), 0); }
};

TEST_F(AmfFactoryTest, FirstInitLoadsTheRuntimeAndBindsItsFactory) {
  AMFFactoryHelper helper;
  ASSERT_EQ(helper.Init(), amf::AMF_OK);

  const loader_spy::Record& seen = loader_spy::Seen();
  EXPECT_EQ(seen.loadCalls, 1);
  EXPECT_EQ(seen.lastName, std::basic_string<WCHAR>(u"amfrt64.dll"));
  EXPECT_EQ(seen.lastFlags, 0x1E00u);
  EXPECT_EQ(seen.initCalls, 1);
  EXPECT_EQ(seen.initVersion, 0x10004001C0000ull);
  EXPECT_EQ(amfrt_call_count("AMFQueryVersion"), 1);
  EXPECT_EQ(amfrt_call_count("AMFFactory::GetTrace"), 1);
  EXPECT_EQ(amfrt_call_count("AMFFactory::GetDebug"), 1);
  EXPECT_EQ(helper.RefCount(), 1);
  ASSERT_NE(helper.GetFactory(), nullptr);

  // The factory is the runtime's working one.
  amf::AMFContext* context = nullptr;
  ASSERT_EQ(helper.GetFactory()->CreateContext(&context), amf::AMF_OK);
  ASSERT_NE(context, nullptr);
  // Released by hand, because TearDown expects no runtime object to be left alive.
  context->Release();
}

TEST_F(AmfFactoryTest, LaterInitsOnlyAddReferencesAndTheLastOneFreesTheLibraryOnce) {
  // Kept outside the inner block, because the free is only checked once the helper has been
  // destroyed.
  HMODULE module = nullptr;
  {
    AMFFactoryHelper helper;
    ASSERT_EQ(helper.Init(), amf::AMF_OK);
    module = loader_spy::Seen().lastModule;
    amf::AMFFactory* factory = helper.GetFactory();
    ASSERT_EQ(helper.Init(), amf::AMF_OK);
    ASSERT_EQ(helper.Init(), amf::AMF_OK);
    // Three Init calls give 3, two Terminate calls bring it to 1, and the destructor takes the
    // last one, which is the only step that frees the library.
    EXPECT_EQ(helper.RefCount(), 3);
    EXPECT_EQ(helper.GetFactory(), factory);
    EXPECT_EQ(loader_spy::Seen().loadCalls, 1);
    EXPECT_EQ(loader_spy::Seen().initCalls, 1);

    helper.Terminate();
    helper.Terminate();
    EXPECT_EQ(helper.RefCount(), 1);
    EXPECT_TRUE(loader_spy::Seen().freed.empty());
    // Destruction drops the last reference.
  }
  EXPECT_EQ(loader_spy::Seen().freed, std::vector<HMODULE>{module});
}

// The destructor gives back a single reference however often Init was called: 2 - 1 leaves 1, so
// the library must stay loaded.
TEST_F(AmfFactoryTest, UnloadDropsOneReferenceAndKeepsTheLibraryWhileOthersRemain) {
  {
    AMFFactoryHelper helper;
    ASSERT_EQ(helper.Init(), amf::AMF_OK);
    ASSERT_EQ(helper.Init(), amf::AMF_OK);
  }
  EXPECT_TRUE(loader_spy::Seen().freed.empty());
}

TEST_F(AmfFactoryTest, AHelperThatNeverBoundFreesNothing) {
  { AMFFactoryHelper helper; }
  EXPECT_TRUE(loader_spy::Seen().freed.empty());
}

// One way for Init to fail. refuseLoad and missingExport act through the loader spy;
// faultedMethod, faultResult and nullObject describe a fault inside the simulated runtime.
// libraryFreed tells whether the load had succeeded and so has to be undone.
struct FailingStep {
  const char* name;
  bool refuseLoad;
  const char* missingExport;
  const char* faultedMethod;  // a runtime export that fails
  int faultResult;
  int nullObject;
  amf::AMF_RESULT expected;
  bool libraryFreed;
};

// GoogleTest finds this by argument-dependent lookup and prints the step's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const FailingStep& step, std::ostream* os) { *os << step.name; }

// Deriving from AmfFactoryTest brings in its SetUp and TearDown; WithParamInterface adds only the
// parameter, as the fixture already is a Test.
class AmfFactoryFailureTest : public AmfFactoryTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(AmfFactoryFailureTest, GivesTheStepsResultAndLeavesNothingBound) {
  const FailingStep& step = GetParam();
  loader_spy::Next().refuseLoad = step.refuseLoad;
  loader_spy::Next().missingExport = step.missingExport;
  if (*step.faultedMethod) {
    // The fault is not removed before the second Init below, which must succeed, so it has to be
    // used up by the first call.
    ASSERT_EQ(amfrt_fault_add(step.faultedMethod, 1, 1, step.faultResult, step.nullObject), 0);
  }

  AMFFactoryHelper helper;
  EXPECT_EQ(helper.Init(), step.expected);
  EXPECT_EQ(helper.RefCount(), 0);
  EXPECT_EQ(helper.GetFactory(), nullptr);
  // A refused load returns no module, so there is nothing to free; a failure in any later step
  // must free the module exactly once.
  size_t freed = step.libraryFreed ? 1 : 0;
  ASSERT_EQ(loader_spy::Seen().freed.size(), freed);
  if (step.libraryFreed) {
    EXPECT_EQ(loader_spy::Seen().freed[0], loader_spy::Seen().lastModule);
  }

  // Nothing half-bound stays behind: the next Init starts again from the load and works.
  loader_spy::Next() = loader_spy::Script();
  EXPECT_EQ(helper.Init(), amf::AMF_OK);
  // The spy counts a load before deciding whether to refuse it, so the total is 2 even when the
  // first load was refused.
  EXPECT_EQ(loader_spy::Seen().loadCalls, 2);
  EXPECT_EQ(helper.RefCount(), 1);
}

// AMFInitGivesNoFactory has the runtime report AMF_OK without an object, and Init must turn that
// into AMF_FAIL. Where AMFInit or AMFQueryVersion itself returns an error, that same error comes
// back from Init.
INSTANTIATE_TEST_SUITE_P(
    Steps, AmfFactoryFailureTest,
    ::testing::Values(
        FailingStep{"LibraryMissing", true, "", "", 0, 0, amf::AMF_FAIL, false},
        FailingStep{"AMFInitMissing", false, "AMFInit", "", 0, 0, amf::AMF_FAIL, true},
        FailingStep{"AMFInitFails", false, "", "AMFInit", amf::AMF_NOT_SUPPORTED, 0, amf::AMF_NOT_SUPPORTED,
                    true},
        FailingStep{"AMFInitGivesNoFactory", false, "", "AMFInit", amf::AMF_OK, 1, amf::AMF_FAIL, true},
        FailingStep{"AMFQueryVersionMissing", false, "AMFQueryVersion", "", 0, 0, amf::AMF_FAIL, true},
        FailingStep{"AMFQueryVersionFails", false, "", "AMFQueryVersion", amf::AMF_UNEXPECTED, 0,
                    amf::AMF_UNEXPECTED, true}),
    [](const ::testing::TestParamInfo<FailingStep>& info) { return std::string(info.param.name); });

// Pins the order of the steps: AMFInit comes first, and nothing else of the runtime is called once
// it has failed.
TEST_F(AmfFactoryTest, AFailedAMFInitSkipsTheVersionQuery) {
  ASSERT_EQ(amfrt_fault_add("AMFInit", 1, 1, amf::AMF_FAIL, 0), 0);
  AMFFactoryHelper helper;
  EXPECT_EQ(helper.Init(), amf::AMF_FAIL);
  EXPECT_EQ(amfrt_call_count("AMFQueryVersion"), 0);
  EXPECT_EQ(amfrt_call_count("AMFFactory::GetTrace"), 0);
}

}  // namespace

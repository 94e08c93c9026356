// Fault scripts of the control: every method the plug-in calls can be scripted by its name,
// a scripted call does nothing but give the scripted result, and only the scripted calls
// are affected.
#include <functional>
#include <set>
#include <string>

#include "model_component_fixture.h"

extern "C" amf::AMF_RESULT AMFInit(amf::amf_uint64 version, amf::AMFFactory** ppFactory);
extern "C" amf::AMF_RESULT AMFQueryVersion(amf::amf_uint64* pVersion);

namespace amfrt_test {
namespace {

// The result that every scripted method case asks for. It differs from AMF_OK, so ResultIs can
// tell a scripted call from one that ran and succeeded.
constexpr amf::AMF_RESULT kScripted = amf::AMF_NOT_FOUND;

// Everything a method may be called on: a Direct3D 11 context with an initialised model
// decoder that has one picture ready, a Direct3D 9 context, a buffer, a decoded surface and
// caps. Fresh for every case.
struct Objects {
  // Borrowed from the fixture and not counted, unlike the pointers below, which each hold a
  // reference that has to go before the leak check.
  amf::AMFFactory* factory;
  AMFPtr<amf::AMFContext> dx11;
  AMFPtr<amf::AMFContext> dx9;
  AMFPtr<amf::AMFComponent> decoder;
  AMFPtr<amf::AMFBuffer> buffer;
  AMFPtr<amf::AMFSurface> surface;
  AMFPtr<amf::AMFCaps> caps;
};

using testing::AssertionResult;

// Turns a condition into a result that carries its own message, so that a case can return it to
// the test, which reports it.
AssertionResult Expect(bool condition, const char* what) {
  return condition ? testing::AssertionSuccess() : testing::AssertionFailure() << what;
}

// A result-returning call: the scripted result, or success.
AssertionResult ResultIs(amf::AMF_RESULT result, bool scripted) {
  amf::AMF_RESULT expected = scripted ? kScripted : amf::AMF_OK;
  if (result == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "result " << result << " instead of " << expected;
}

// A call that hands out an object: the scripted result and no object, or both.
template <class T>
AssertionResult HandsOut(amf::AMF_RESULT result, const AMFPtr<T>& object, bool scripted) {
  // The result is looked at first, so that a wrong code is reported with its value and not just as
  // a missing object.
  AssertionResult check = ResultIs(result, scripted);
  if (!check) return check;
  // An object is needed when the call ran and forbidden when it was scripted, so the two flags
  // have to differ.
  return Expect(bool(object) != scripted, scripted ? "an object from a scripted call" : "no object");
}

// For getters that return only a pointer: a script has no result code to show there, so the
// scripted call is known by its null.
AssertionResult PointerIs(const void* pointer, bool scripted) {
  return Expect((pointer == nullptr) == scripted, scripted ? "a pointer from a scripted call" : "no pointer");
}

// A method that returns a number gives the scripted result as that number. A scripted GetWidth
// thus returns the value of kScripted, and the next call 64 again.
AssertionResult NumberIs(long value, long normal, bool scripted) {
  long expected = scripted ? long(kScripted) : normal;
  if (value == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << value << " instead of " << expected;
}

struct MethodCase {
  const char* method;
  // Calls the method once and checks its outcome, scripted or not.
  std::function<AssertionResult(Objects&, bool scripted)> call;
};

// The context is not bound to a device, so that InitDX9 and InitDX11 can succeed on it instead of
// finding it already initialised. A script for one of those leaves CreateContext working.
AMFPtr<amf::AMFContext> FreshContext(Objects& objects) {
  AMFPtr<amf::AMFContext> context;
  objects.factory->CreateContext(context.ReleaseAndGetAddressOf());
  return context;
}

// Each entry calls the method it names exactly once, because the test scripts a single call and
// expects the count to rise by one. Other methods may be called to see the effect. Every entry
// runs twice on the same objects, scripted and then for real, so the first run must leave them fit
// for the second.
const MethodCase kMethods[] = {
    {"AMFInit",
     [](Objects&, bool scripted) {
       amf::AMFFactory* factory = nullptr;
       amf::AMF_RESULT result = AMFInit(amf::AMF_FULL_VERSION, &factory);
       // The factory pointer is checked along with the result, since a scripted call must not hand
       // one out.
       return scripted ? Expect(result == kScripted && !factory, "AMFInit not scripted")
                       : ResultIs(result, false);
     }},
    {"AMFQueryVersion",
     [](Objects&, bool scripted) {
       amf::amf_uint64 version = 0;
       return ResultIs(AMFQueryVersion(&version), scripted);
     }},
    {"AMFFactory::CreateContext",
     [](Objects& o, bool scripted) {
       AMFPtr<amf::AMFContext> context;
       return HandsOut(o.factory->CreateContext(context.ReleaseAndGetAddressOf()), context, scripted);
     }},
    {"AMFFactory::CreateComponent",
     [](Objects& o, bool scripted) {
       AMFPtr<amf::AMFComponent> component;
       return HandsOut(o.factory->CreateComponent(o.dx11.Get(), u"AMFVideoDecoderUVD_MPEG2",
                                                  component.ReleaseAndGetAddressOf()),
                       component, scripted);
     }},
    {"AMFFactory::GetTrace",
     [](Objects& o, bool scripted) {
       amf::AMFTrace* trace = nullptr;
       amf::AMF_RESULT result = o.factory->GetTrace(&trace);
       return scripted ? Expect(result == kScripted && !trace, "not scripted") : PointerIs(trace, false);
     }},
    {"AMFFactory::GetDebug",
     [](Objects& o, bool scripted) {
       amf::AMFDebug* debug = nullptr;
       amf::AMF_RESULT result = o.factory->GetDebug(&debug);
       return scripted ? Expect(result == kScripted && !debug, "not scripted") : PointerIs(debug, false);
     }},
    {"AMFContext::Terminate",
     [](Objects& o, bool scripted) {
       AssertionResult check = ResultIs(o.dx9->Terminate(), scripted);
       if (!check) return check;
       // The device is still bound after the scripted call and gone after the real one, which
       // shows that the script kept the method's work from being done and did not merely change
       // its result.
       return Expect((o.dx9->GetDX9Device(amf::AMF_DX9) != nullptr) == scripted, "device binding");
     }},
    {"AMFContext::InitDX9",
     [](Objects& o, bool scripted) {
       auto context = FreshContext(o);
       return ResultIs(context->InitDX9(nullptr), scripted);
     }},
    {"AMFContext::InitDX11",
     [](Objects& o, bool scripted) {
       auto context = FreshContext(o);
       // Borrows the device of the prepared context. One device can serve two contexts, so none
       // has to be made here.
       void* device = o.dx11->GetDX11Device(amf::AMF_DX11_0);
       return ResultIs(context->InitDX11(device, amf::AMF_DX11_0), scripted);
     }},
    {"AMFContext::GetDX9Device",
     [](Objects& o, bool scripted) { return PointerIs(o.dx9->GetDX9Device(amf::AMF_DX9), scripted); }},
    {"AMFContext::GetDX11Device",
     [](Objects& o, bool scripted) { return PointerIs(o.dx11->GetDX11Device(amf::AMF_DX11_0), scripted); }},
    {"AMFContext::AllocBuffer",
     [](Objects& o, bool scripted) {
       AMFPtr<amf::AMFBuffer> buffer;
       return HandsOut(o.dx11->AllocBuffer(amf::AMF_MEMORY_HOST, 10, buffer.ReleaseAndGetAddressOf()), buffer,
                       scripted);
     }},
    {"AMFContext::AllocSurface",
     [](Objects& o, bool scripted) {
       AMFPtr<amf::AMFSurface> surface;
       return HandsOut(o.dx11->AllocSurface(amf::AMF_MEMORY_DX11, amf::AMF_SURFACE_NV12, 16, 16,
                                            surface.ReleaseAndGetAddressOf()),
                       surface, scripted);
     }},
    {"AMFComponent::SetProperty",
     [](Objects& o, bool scripted) {
       o.decoder->SetProperty(u"TimestampMode", amf::VariantInt64(2));
       // Judged by the effect and not by the result: the property is there only if the call really
       // ran.
       return Expect(o.decoder->HasProperty(u"TimestampMode") != scripted, "property state");
     }},
    {"AMFComponent::GetProperty",
     [](Objects& o, bool scripted) {
       amf::AMFVariantStruct value{};
       amf::AMF_RESULT result = o.decoder->GetProperty(u"TimestampMode", &value);
       return scripted ? ResultIs(result, true) : Expect(result == amf::AMF_NOT_FOUND, "not looked up");
     }},
    {"AMFComponent::Init",
     [](Objects& o, bool scripted) {
       // The prepared decoder is initialised already, so each run makes a component that is not.
       AMFPtr<amf::AMFComponent> fresh;
       o.factory->CreateComponent(o.dx11.Get(), u"AMFVideoDecoderHW_AV1", fresh.ReleaseAndGetAddressOf());
       AssertionResult check = ResultIs(fresh->Init(amf::AMF_SURFACE_NV12, 32, 32), scripted);
       if (!check) return check;
       // Drain serves as a probe: it answers that the component is not initialised exactly when
       // Init was scripted away.
       return Expect((fresh->Drain() == amf::AMF_NOT_INITIALIZED) == scripted, "initialised state");
     }},
    {"AMFComponent::Terminate",
     [](Objects& o, bool scripted) {
       AssertionResult check = ResultIs(o.decoder->Terminate(), scripted);
       if (!check) return check;
       // Drain still succeeds after a scripted Terminate, as the decoder was left initialised, and
       // no longer does after a real one.
       return Expect((o.decoder->Drain() == amf::AMF_OK) == scripted, "initialised state");
     }},
    {"AMFComponent::Drain",
     [](Objects& o, bool scripted) {
       AssertionResult check = ResultIs(o.decoder->Drain(), scripted);
       if (!check) return check;
       // Once a drain has really begun, further input is refused with AMF_EOF. After the scripted
       // call the decoder is not draining, so the same buffer must get another answer.
       return Expect((o.decoder->SubmitInput(o.buffer.Get()) == amf::AMF_EOF) != scripted, "draining state");
     }},
    {"AMFComponent::Flush",
     [](Objects& o, bool scripted) {
       AssertionResult check = ResultIs(o.decoder->Flush(), scripted);
       if (!check) return check;
       AMFPtr<amf::AMFData> data;
       // Prepare left one picture waiting. A scripted Flush does not discard it, so it can still
       // be taken here.
       return Expect((o.decoder->QueryOutput(data.ReleaseAndGetAddressOf()) == amf::AMF_OK) == scripted,
                     "the ready picture");
     }},
    {"AMFComponent::SubmitInput",
     [](Objects& o, bool scripted) { return ResultIs(o.decoder->SubmitInput(o.buffer.Get()), scripted); }},
    {"AMFComponent::QueryOutput",
     [](Objects& o, bool scripted) {
       AMFPtr<amf::AMFData> data;
       // The scripted call must not use up the waiting picture, because the real call after it has
       // to hand that picture out.
       return HandsOut(o.decoder->QueryOutput(data.ReleaseAndGetAddressOf()), data, scripted);
     }},
    {"AMFComponent::GetCaps",
     [](Objects& o, bool scripted) {
       AMFPtr<amf::AMFCaps> caps;
       return HandsOut(o.decoder->GetCaps(caps.ReleaseAndGetAddressOf()), caps, scripted);
     }},
    {"AMFComponent::GetContext",
     [](Objects& o, bool scripted) { return PointerIs(o.decoder->GetContext(), scripted); }},
    {"AMFCaps::GetAccelerationType",
     [](Objects& o, bool scripted) { return NumberIs(o.caps->GetAccelerationType(), 0, scripted); }},
    {"AMFData::QueryInterface",
     [](Objects& o, bool scripted) {
       AMFPtr<amf::AMFData> data;
       // Called on a surface but scripted and counted under the name of AMFData. The reference it
       // adds goes to the pointer above, which releases it.
       amf::AMF_RESULT result = o.surface->QueryInterface(
           amf::AMFData::IID(), reinterpret_cast<void**>(data.ReleaseAndGetAddressOf()));
       return HandsOut(result, data, scripted);
     }},
    {"AMFBuffer::SetPts",
     [](Objects& o, bool scripted) {
       amf::amf_pts before = o.buffer->GetPts();
       // One more than the present time, so that a call that ran always shows as a change.
       o.buffer->SetPts(before + 1);
       return Expect((o.buffer->GetPts() == before) == scripted, "time");
     }},
    {"AMFBuffer::GetNative",
     [](Objects& o, bool scripted) { return PointerIs(o.buffer->GetNative(), scripted); }},
    {"AMFSurface::GetPlaneAt",
     [](Objects& o, bool scripted) { return PointerIs(o.surface->GetPlaneAt(0), scripted); }},
    {"AMFSurface::GetPlane",
     [](Objects& o, bool scripted) { return PointerIs(o.surface->GetPlane(amf::AMF_PLANE_Y), scripted); }},
    {"AMFPlane::GetNative",
     [](Objects& o, bool scripted) { return PointerIs(o.surface->GetPlaneAt(1)->GetNative(), scripted); }},
    {"AMFPlane::GetWidth",
     [](Objects& o, bool scripted) { return NumberIs(o.surface->GetPlaneAt(0)->GetWidth(), 64, scripted); }},
    {"AMFPlane::GetHeight",
     [](Objects& o, bool scripted) { return NumberIs(o.surface->GetPlaneAt(0)->GetHeight(), 48, scripted); }},
    {"AMFPlane::GetHPitch",
     [](Objects& o, bool scripted) { return NumberIs(o.surface->GetPlaneAt(0)->GetHPitch(), 64, scripted); }},
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.method; }

class ScriptedMethodTest : public ModelComponentTest, public ::testing::WithParamInterface<MethodCase> {
 protected:
  // The objects go before the base class lets go of its own. This runs from TearDown ahead of the
  // leak check, which would count whatever is still held here.
  void ReleaseAll() override {
    objects_ = Objects();
    ModelComponentTest::ReleaseAll();
  }

  // The objects, with a decoded surface taken and a second picture waiting.
  void Prepare() {
    Start(Device::Dx11, amf::AMF_SURFACE_NV12, 64, 48);
    objects_.factory = factory_;
    objects_.dx11 = context_;
    objects_.dx9 = NewContext(Device::Dx9);
    objects_.decoder = component_;
    objects_.buffer = NewBuffer(context_.Get(), {1, 2, 3}, 5);
    ASSERT_EQ(Submit(0, 0), amf::AMF_OK);
    // Taking the first picture gives the surface cases something decoded to work on, and leaves
    // the second picture as the only one waiting.
    objects_.surface = NextSurface();
    ASSERT_TRUE(objects_.surface);
    ASSERT_EQ(Submit(1, 1), amf::AMF_OK);
    // Waits on the statistic, since asking with QueryOutput would take the picture that the cases
    // need. The deadline of ten seconds turns a decoder that stalls into a failure instead of a
    // test that hangs.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT) < 2) ASSERT_LT(std::chrono::steady_clock::now(), end);
    ASSERT_EQ(component_->GetCaps(objects_.caps.ReleaseAndGetAddressOf()), amf::AMF_OK);
  }

  Objects objects_;
};

TEST_P(ScriptedMethodTest, TheScriptedCallDoesNothingButFailAndTheNextOneWorks) {
  const MethodCase& c = GetParam();
  Prepare();
  // Read after Prepare, which has called many of these methods already, so the checks below
  // compare with this count and not with zero.
  long before = amfrt_call_count(c.method);
  ASSERT_GE(before, 0) << "unknown method name";
  // Covers one call, the first from now on: calls made before the script was added do not use it
  // up.
  ASSERT_EQ(amfrt_fault_add(c.method, 1, 1, kScripted, 1), 0);
  EXPECT_TRUE(c.call(objects_, true)) << "scripted call";
  // A scripted call is counted like any other, though it does none of the method's work.
  EXPECT_EQ(amfrt_call_count(c.method), before + 1);
  EXPECT_TRUE(c.call(objects_, false)) << "the call after it";
  EXPECT_EQ(amfrt_call_count(c.method), before + 2);
}

INSTANTIATE_TEST_SUITE_P(Methods, ScriptedMethodTest, ::testing::ValuesIn(kMethods),
                         [](const ::testing::TestParamInfo<MethodCase>& info) {
                           // Test names allow no colons, so only letters and digits are kept:
                           // AMFContext::InitDX9 becomes AMFContextInitDX9.
                           std::string name;
                           for (const char* at = info.param.method; *at; ++at)
                             if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
                           return name;
                         });

TEST(ScriptedFaultNames, EveryMethodNameIsListedOnceAndCovered) {
  std::set<std::string> listed;
  // The list ends at the first null name. Inserting into the set fails for a name that is there
  // already, which is how a duplicate is found.
  for (int i = 0; const char* name = amfrt_method_name(i); ++i)
    EXPECT_TRUE(listed.insert(name).second) << name;
  std::set<std::string> covered;
  for (const MethodCase& c : kMethods) covered.insert(c.method);
  // Compared as whole sets, so this fails both for a listed method without a case and for a case
  // whose name is not listed. A method added to the runtime's list needs an entry in kMethods.
  EXPECT_EQ(listed, covered);
  EXPECT_EQ(amfrt_method_name(-1), nullptr);
}

// A script needs a known method name, a first call counted from one and at least one call to
// cover. Each line breaks one of these, and -1 tells the refusal from the 0 of an accepted script.
TEST(ScriptedFaultNames, BadScriptsAreRefused) {
  EXPECT_EQ(amfrt_fault_add("AMFComponent::Decode", 1, 1, 1, 0), -1);
  EXPECT_EQ(amfrt_fault_add(nullptr, 1, 1, 1, 0), -1);
  EXPECT_EQ(amfrt_fault_add("AMFComponent::Init", 0, 1, 1, 0), -1);
  EXPECT_EQ(amfrt_fault_add("AMFComponent::Init", 1, 0, 1, 0), -1);
  EXPECT_EQ(amfrt_call_count("AMFComponent::Decode"), -1);
}

using ScriptedFaultTest = ModelComponentTest;

TEST_F(ScriptedFaultTest, RepeatCoversConsecutiveCallsAndAlwaysEveryLaterOne) {
  Start();
  // The buffer is released when the lambda returns, so that only the result is left to compare.
  auto allocate = [&] {
    AMFPtr<amf::AMFBuffer> buffer;
    return context_->AllocBuffer(amf::AMF_MEMORY_HOST, 4, buffer.ReleaseAndGetAddressOf());
  };
  // Starts at the second call and covers two, so calls 2 and 3 fail.
  ASSERT_EQ(amfrt_fault_add("AMFContext::AllocBuffer", 2, 2, amf::AMF_OUT_OF_MEMORY, 0), 0);
  ASSERT_EQ(amfrt_fault_add("AMFContext::AllocBuffer", 6, AMFRT_FAULT_ALWAYS, amf::AMF_FAIL, 0), 0);
  // An earlier script wins where two overlap.
  ASSERT_EQ(amfrt_fault_add("AMFContext::AllocBuffer", 3, 1, amf::AMF_UNEXPECTED, 0), 0);
  // Call 1 succeeds, 2 and 3 run out of memory, 4 and 5 succeed, and from 6 on every call fails.
  // Call 3 is also covered by the script added last, but gives the result of the one added first.
  const amf::AMF_RESULT expected[] = {
      amf::AMF_OK, amf::AMF_OUT_OF_MEMORY, amf::AMF_OUT_OF_MEMORY, amf::AMF_OK,
      amf::AMF_OK, amf::AMF_FAIL,          amf::AMF_FAIL,          amf::AMF_FAIL};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(allocate(), expected[i]) << "call " << i + 1;
  // The script from call 6 on has no end of its own, so without this the ninth call would fail
  // too.
  amfrt_fault_clear();
  EXPECT_EQ(allocate(), amf::AMF_OK);
}

TEST_F(ScriptedFaultTest, AScriptedSuccessWithoutAnObjectGivesNone) {
  Start();
  ASSERT_EQ(amfrt_fault_add("AMFFactory::CreateContext", 1, 1, amf::AMF_OK, 1), 0);
  // Any non-null value will do: it is never followed, and finding null afterwards proves that the
  // scripted call wrote to the pointer.
  amf::AMFContext* context = reinterpret_cast<amf::AMFContext*>(16);
  EXPECT_EQ(factory_->CreateContext(&context), amf::AMF_OK);
  EXPECT_EQ(context, nullptr);
}

TEST_F(ScriptedFaultTest, ResetForgetsScriptsAndCounts) {
  Start();
  ASSERT_EQ(amfrt_fault_add("AMFComponent::GetCaps", 1, AMFRT_FAULT_ALWAYS, amf::AMF_FAIL, 1), 0);
  // Done while the decoder and its context are alive. The objects stay usable, as the GetCaps call
  // below shows, and only the scripts and counts go.
  amfrt_reset();
  EXPECT_EQ(amfrt_call_count("AMFComponent::Init"), 0);
  AMFPtr<amf::AMFCaps> caps;
  // The script covered every call from the first, so success here means that it is gone and not
  // just used up.
  EXPECT_EQ(component_->GetCaps(caps.ReleaseAndGetAddressOf()), amf::AMF_OK);
}

}  // namespace
}  // namespace amfrt_test

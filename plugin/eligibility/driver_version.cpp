// getAMDDriverVersion: one WMI session per call, never cached. COM security is set for
// the process on first use (later calls get RPC_E_TOO_LATE, which is no failure), the
// locator connects to ROOT\CIMV2, and the video controllers are read in the order that
// WMI delivers them.
#include "eligibility/driver_version.h"

#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include "eligibility/eligibility_log.h"
#include "eligibility/wmi_values.h"
#include "platform/host_services.h"
#include "qdx/ref_ptr.h"

namespace {

// The routine's own name, for the line that follows a failed walk.
constexpr const WCHAR kRoutine[] = W("getAMDDriverVersion");

constexpr LONG kQueryFlags = WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY;

// The COM objects of one query. The failure exit and the success path both release
// whatever is held before COM is uninitialised.
struct WmiSession {
  qdx::ComPtr<IWbemLocator> locator;
  qdx::ComPtr<IWbemServices> services;
  qdx::ComPtr<IEnumWbemClassObject> controllers;
  qdx::ComPtr<IWbemClassObject> controller;

  void ReleaseAll() {
    controller.Reset();
    controllers.Reset();
    services.Reset();
    locator.Reset();
  }
};

// "DEV_" and the device id in upper-case hexadecimal, as Plug and Play ids spell it.
void MakeDeviceKey(WCHAR (&key)[16], uint32_t deviceId) {
  wsprintfW(key, W("DEV_%x"), deviceId);
  for (WCHAR& unit : key) unit = static_cast<WCHAR>(towupper(unit));
}

bool ReadTextProperty(IWbemClassObject* object, const WCHAR* name, WideString* text) {
  ScopedVariant value;
  return SUCCEEDED(object->Get(name, 0, value.Receive(), nullptr, nullptr)) && value.CopyText(text);
}

// Steps up to a services proxy with its security blanket set.
bool ConnectToCimv2(WmiSession& session) {
  const HRESULT security = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  if (FAILED(security) && security != RPC_E_TOO_LATE) {
    LogErrorSite(kDecoderUnit, 256);
    return false;
  }
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              reinterpret_cast<void**>(session.locator.ReleaseAndGetAddressOf()))) ||
      !session.locator) {
    LogErrorSite(kDecoderUnit, 263);
    return false;
  }
  const ScopedBstr nameSpace(W("ROOT\\CIMV2"));
  if (FAILED(session.locator->ConnectServer(nameSpace.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                            session.services.ReleaseAndGetAddressOf())) ||
      !session.services) {
    LogErrorSite(kDecoderUnit, 270);
    return false;
  }
  if (FAILED(CoSetProxyBlanket(session.services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                               RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE))) {
    LogErrorSite(kDecoderUnit, 276);
    return false;
  }
  return true;
}

// Runs the two queries; the operating-system one is not read.
bool QueryVideoControllers(WmiSession& session) {
  const ScopedBstr language(W("WQL"));
  const ScopedBstr osQuery(W("SELECT * FROM Win32_OperatingSystem"));
  const ScopedBstr controllerQuery(W("SELECT * FROM Win32_VideoController"));
  qdx::ComPtr<IEnumWbemClassObject> operatingSystems;
  if (FAILED(session.services->ExecQuery(language.Get(), osQuery.Get(), kQueryFlags, nullptr,
                                         operatingSystems.ReleaseAndGetAddressOf()))) {
    LogErrorSite(kDecoderUnit, 283);
    return false;
  }
  operatingSystems.Reset();
  if (FAILED(session.services->ExecQuery(language.Get(), controllerQuery.Get(), kQueryFlags, nullptr,
                                         session.controllers.ReleaseAndGetAddressOf()))) {
    LogErrorSite(kDecoderUnit, 290);
    return false;
  }
  if (!session.controllers) {
    LogErrorSite(kRoutine, 348);
    return false;
  }
  return true;
}

// Leaves the first controller whose Plug and Play id contains the device key in
// session.controller. The id is matched as WMI gives it, not upper-cased.
bool FindController(WmiSession& session, uint32_t deviceId) {
  WCHAR key[16] = {};
  MakeDeviceKey(key, deviceId);
  for (;;) {
    ULONG returned = 0;
    // Only the number of objects returned counts, not the call's result.
    session.controllers->Next(WBEM_INFINITE, 1, session.controller.ReleaseAndGetAddressOf(), &returned);
    if (returned == 0 || !session.controller) {
      LogErrorSite(kDecoderUnit, 299);
      LogErrorSite(kRoutine, 348);
      return false;
    }
    WideString pnpDeviceId;
    if (!ReadTextProperty(session.controller.Get(), W("PNPDeviceID"), &pnpDeviceId)) {
      LogErrorSite(kDecoderUnit, 306);
      LogErrorSite(kRoutine, 348);
      return false;
    }
    HostLog(W("%s[%d] deviceId[%s]"), kDecoderUnit, 312, pnpDeviceId.c_str());
    if (wcsstr(pnpDeviceId.c_str(), key)) return true;
    HostLog(W("error! %s[%d] deviceid[%s] continue!"), kDecoderUnit, 331, pnpDeviceId.c_str());
    session.controller.Reset();
  }
}

bool QueryDriverVersion(WmiSession& session, WideString& version, uint32_t deviceId) {
  if (!ConnectToCimv2(session) || !QueryVideoControllers(session) || !FindController(session, deviceId))
    return false;
  WideString driverVersion;
  if (!ReadTextProperty(session.controller.Get(), W("DriverVersion"), &driverVersion)) {
    LogErrorSite(kDecoderUnit, 337);
    LogErrorSite(kRoutine, 348);
    return false;
  }
  version = driverVersion;
  return true;
}

}  // namespace

bool getAMDDriverVersion(WideString& version, uint32_t deviceId) {
  WmiSession session;
  const bool found = QueryDriverVersion(session, version, deviceId);
  session.ReleaseAll();
  if (!found) LogErrorSite(kDecoderUnit, 356);
  CoUninitialize();
  if (found) HostLog(W("%s ok"), kRoutine);
  return found;
}

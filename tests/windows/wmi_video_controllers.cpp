/*
 * Asks WMI for the display adapters over COM and copies two properties of each into UTF-8 strings.
 * QueryVideoControllers initialises COM around the call to QueryWithCom, whose interface pointers
 * are locals and are therefore released before CoUninitialize.
 */
#include "wmi_video_controllers.h"

#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include "qdx/ref_ptr.h"

namespace qdx::wintest {
namespace {

std::string Utf8(const wchar_t* text) {
  // With length -1 the size includes the NUL, and 0 means failure. The second call writes that NUL
  // over the string's own terminator.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? size_t(size - 1) : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

std::string StringProperty(IWbemClassObject* object, const wchar_t* name) {
  VARIANT value;
  VariantInit(&value);
  std::string text;
  // A property without a value comes as VT_NULL, not VT_BSTR, and gives an empty string.
  if (SUCCEEDED(object->Get(name, 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR)
    text = Utf8(value.bstrVal);
  VariantClear(&value);
  return text;
}

// COM expects BSTRs, which carry a length prefix that a plain literal lacks. A temporary Bstr
// lives until the full call expression ends.
class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : text_(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return text_; }

 private:
  BSTR text_;
};

std::vector<VideoController> QueryWithCom(std::string* error) {
  qdx::ComPtr<IWbemLocator> locator;
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              reinterpret_cast<void**>(locator.ReleaseAndGetAddressOf())))) {
    *error = "no WBEM locator";
    return {};
  }
  qdx::ComPtr<IWbemServices> services;
  if (FAILED(locator->ConnectServer(Bstr(L"ROOT\\CIMV2"), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                    services.ReleaseAndGetAddressOf()))) {
    *error = "ConnectServer(ROOT\\CIMV2) failed";
    return {};
  }
  qdx::ComPtr<IEnumWbemClassObject> objects;
  // Returns before the results are ready; Next below does the waiting.
  if (FAILED(services->ExecQuery(Bstr(L"WQL"), Bstr(L"SELECT * FROM Win32_VideoController"),
                                 WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                 objects.ReleaseAndGetAddressOf()))) {
    *error = "the Win32_VideoController query failed";
    return {};
  }
  std::vector<VideoController> controllers;
  for (;;) {
    qdx::ComPtr<IWbemClassObject> object;
    ULONG returned = 0;
    objects->Next(WBEM_INFINITE, 1, object.ReleaseAndGetAddressOf(), &returned);
    if (returned == 0) break;
    controllers.push_back(
        {StringProperty(object.Get(), L"PNPDeviceID"), StringProperty(object.Get(), L"DriverVersion")});
  }
  return controllers;
}

}  // namespace

std::vector<VideoController> QueryVideoControllers(std::string* error) {
  // S_FALSE, for a thread already initialised, counts as success and also needs its
  // CoUninitialize. A thread in the multithreaded apartment fails here.
  if (FAILED(CoInitialize(nullptr))) {
    *error = "CoInitialize failed";
    return {};
  }
  std::vector<VideoController> controllers = QueryWithCom(error);
  CoUninitialize();
  return controllers;
}

}  // namespace qdx::wintest

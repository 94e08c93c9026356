#include "eligibility/wmi_values.h"

bool ScopedVariant::CopyText(WideString* text) const {
  if (value_.vt != VT_BSTR) return false;
  // A null BSTR is COM's empty text.
  if (value_.bstrVal)
    text->assign(value_.bstrVal, SysStringLen(value_.bstrVal));
  else
    text->clear();
  return true;
}

#include "eligibility/wmi_values.h"

bool ScopedVariant::CopyText(WideString* text) const {
  if (m_value.vt != VT_BSTR) return false;
  // A null BSTR is COM's empty text.
  if (m_value.bstrVal)
    text->assign(m_value.bstrVal, SysStringLen(m_value.bstrVal));
  else
    text->clear();
  return true;
}
